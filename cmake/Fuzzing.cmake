# The libFuzzer build (VELTRINE_FUZZ): our own code compiled by clang with
# coverage instrumentation, AddressSanitizer and UndefinedBehaviorSanitizer.
# System libraries (QPDF, expat, libsodium) are linked as installed, built by
# g++ against the same libstdc++, and stay uninstrumented.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR CMAKE_CXX_COMPILER_VERSION VERSION_LESS 16)
  message(FATAL_ERROR "VELTRINE_FUZZ needs clang 16 or later: CXX=clang++-16 cmake ...")
endif()

add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
  -fno-sanitize-recover=all)
add_link_options(-fsanitize=address,undefined)

# libstdc++ 12 offers std::expected only when __cpp_concepts reads 202002L;
# clang 16 implements what <expected> needs but still reports 201907L.
add_compile_options(-D__cpp_concepts=202002L -Wno-builtin-macro-redefined -Wno-macro-redefined)

# QPDF 11's JSON.hh keeps a std::vector<JSON> in a class nested in JSON, whose
# defaulted virtual destructor clang instantiates in C++20 and later while
# JSON is still incomplete, and rejects. Our code never destroys that class
# (its virtual functions live in libqpdf), so a copy of the header that only
# declares the destructor is put ahead of the installed one.
find_file(VELTRINE_QPDF_JSON_HH qpdf/JSON.hh HINTS ${QPDF_INCLUDE_DIRS} ${QPDF_INCLUDEDIR}
  REQUIRED)
file(READ "${VELTRINE_QPDF_JSON_HH}" qpdf_json_hh)
string(REPLACE "virtual ~JSON_array() = default;" "virtual ~JSON_array();"
  qpdf_json_hh_for_clang "${qpdf_json_hh}")
if(NOT qpdf_json_hh_for_clang STREQUAL qpdf_json_hh)
  set(qpdf_for_clang "${CMAKE_BINARY_DIR}/qpdf-for-clang")
  file(WRITE "${qpdf_for_clang}/qpdf/JSON.hh" "${qpdf_json_hh_for_clang}")
  include_directories(BEFORE SYSTEM "${qpdf_for_clang}")
endif()

# libFuzzer's driver is linked into the fuzz targets only.
function(veltrine_fuzz_target name)
  add_executable(${name} ${ARGN})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  veltrine_warnings(${name})
endfunction()
