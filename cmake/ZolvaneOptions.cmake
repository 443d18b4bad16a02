# What every target of the project is compiled with, linked by each of them:
# the warnings, and windows.h without its rarely used parts and without the
# min/max macros that would break std::min and std::max.
add_library(zolvane_options INTERFACE)
target_compile_options(zolvane_options INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang,AppleClang>:-Wall -Wextra>
  $<$<CXX_COMPILER_ID:MSVC>:/W4>
)
if(WIN32)
  target_compile_definitions(zolvane_options INTERFACE WIN32_LEAN_AND_MEAN NOMINMAX)
endif()
