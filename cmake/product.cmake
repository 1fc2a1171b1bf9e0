# The product: two images that the hooking platform loads into the home screen.
# Each links only the platform's public layers (runtime and hooking, Foundation,
# dispatch, CoreGraphics and UIKit); no home-screen library is on the link line,
# and --no-undefined proves that nothing else is needed. Neither links the other.

set(VANTRIC_DEVICE_TEMPLATE ${CMAKE_BINARY_DIR}/device-template)
set(VANTRIC_DYLIB_DIR ${VANTRIC_DEVICE_TEMPLATE}/Library/MobileSubstrate/DynamicLibraries)
set(VANTRIC_PREFERENCES_DIR ${VANTRIC_DEVICE_TEMPLATE}/var/mobile/Library/Preferences)
set(VANTRIC_PLATFORM_PUBLIC platform_runtime platform_hooking platform_foundation platform_dispatch
    platform_coregraphics platform_uikit)

if(NOT TARGET platform_uikit OR NOT TARGET platform_foundation)
  message(STATUS "product: waiting for the platform's UIKit and Foundation")
  return()
endif()

# Installs a built library into the device template under its device name, with
# its filter property list beside it.
function(vantric_install_dylib target device_name)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VANTRIC_DYLIB_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${VANTRIC_DYLIB_DIR}/${device_name}.dylib
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/product-data/${device_name}.plist
            ${VANTRIC_DYLIB_DIR}/${device_name}.plist
    VERBATIM)
endfunction()

add_library(Vantric2 SHARED
  integration/app_layout.cpp
  integration/hook_installation.cpp
  integration/layer_change_hook.cpp
  integration/medusa_override.cpp
  integration/scale_mode.cpp
  integration/switcher_hooks.cpp
  overlay/launch_hook.cpp
  overlay/passthrough_window.cpp
  overlay/rotation_angle.cpp
  scene/flex_helper.cpp
  window/command_animation.cpp
  window/commands.cpp
  window/construction.cpp
  window/gestures.cpp
  window/layer_refresh.cpp
  window/layout.cpp
  window/rotation.cpp
  window/scene_settings.cpp
  window/theme.cpp
  window/window_view.cpp
)
target_include_directories(Vantric2 PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(Vantric2 PRIVATE ${VANTRIC_PLATFORM_PUBLIC})
target_link_options(Vantric2 PRIVATE -Wl,--no-undefined)
vantric_install_dylib(Vantric2 Vantric2)

add_custom_command(TARGET Vantric2 POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VANTRIC_PREFERENCES_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/product-data/lodrel.vantricthemedefault.plist
          ${VANTRIC_PREFERENCES_DIR}/lodrel.vantricthemedefault.plist
  VERBATIM)

if(EXISTS ${PROJECT_SOURCE_DIR}/addon/CMakeLists.txt AND EXISTS ${PROJECT_SOURCE_DIR}/addon/addon_loading.cpp)
  add_subdirectory(addon)
endif()
