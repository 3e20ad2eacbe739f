# Compiler settings of the fuzzing build tree (QUILL_FUZZ=ON; scripts/fuzz
# configures it). Included by the top-level CMakeLists.txt before any module,
# so every library the fuzzers link is instrumented for coverage as well as
# for AddressSanitizer and UndefinedBehaviorSanitizer.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "QUILL_FUZZ needs clang (libFuzzer); configure with -DCMAKE_CXX_COMPILER=clang++-16")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
  -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
# libstdc++ 12 hides std::expected from compilers that announce concepts
# older than C++20's final form; clang 16 implements what <expected> needs
# (conditionally trivial special members) but still announces 201907.
add_compile_options(-U__cpp_concepts -D__cpp_concepts=202002L)
