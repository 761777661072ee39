# The programs that inspect PDFs allocate and free a great many small objects
# (QPDF's object handles, content operands, the report's records). mimalloc
# serves them markedly faster than the C library's malloc over a whole
# inspection, at the same peak memory (bench/inspect_bench.sh shows both).
# Linked as a shared library it takes malloc's place for the whole process.
# The sanitizer and fuzzing builds keep the C library's: their runtime
# replaces malloc itself.
option(VELTRINE_MIMALLOC "Link the programs with mimalloc in place of the C library's malloc" ON)

if(VELTRINE_MIMALLOC AND NOT VELTRINE_SANITIZE AND NOT VELTRINE_FUZZ)
  find_package(mimalloc 2.0 REQUIRED CONFIG)
  set(veltrine_links_mimalloc ON)
else()
  set(veltrine_links_mimalloc OFF)
endif()

# Links the program with mimalloc when the build uses it. No symbol of it is
# named in our code, so the linker is told to keep it all the same.
function(veltrine_use_mimalloc target)
  if(veltrine_links_mimalloc)
    target_link_options(${target} PRIVATE "LINKER:--no-as-needed")
    target_link_libraries(${target} PRIVATE mimalloc)
  endif()
endfunction()
