# Warnings for the project's own targets.
function(veltrine_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Wunused -Woverloaded-virtual -Wconversion -Wsign-conversion -Wnull-dereference
    -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 reports std::string concatenation at -O3 as overlapping copies
    # (GCC bug 105329), a false positive.
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(VELTRINE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
