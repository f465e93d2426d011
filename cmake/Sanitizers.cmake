# VL_SANITIZE: OFF, ON (address and undefined-behaviour sanitizers) or thread (ThreadSanitizer,
# which cannot be combined with the address sanitizer). Both work with gcc and clang; .ci/run
# builds them with clang. The run-time options and suppressions are in tests/sanitizers/.
set(VL_SANITIZE OFF CACHE STRING "Sanitizers: OFF, ON (address + undefined behaviour) or thread")
set_property(CACHE VL_SANITIZE PROPERTY STRINGS OFF ON thread)
if(VL_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(VL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# libFuzzer harnesses (tests/fuzz): every library is instrumented for coverage and built with
# the address and undefined-behaviour sanitizers; the harnesses link the fuzzer's main.
option(VL_FUZZ "Build the libFuzzer harnesses (needs clang)" OFF)
if(VL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VL_FUZZ needs clang: CC=clang CXX=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
