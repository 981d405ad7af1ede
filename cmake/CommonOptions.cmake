# One target carries the language standard, the warnings and the Qt definitions;
# every library and executable of the project links it.
add_library(inboxer_options INTERFACE)
target_compile_features(inboxer_options INTERFACE cxx_std_20)
target_compile_options(inboxer_options INTERFACE
  -Wall -Wextra -Wpedantic -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual
  -Wcast-qual -Wformat=2 -Wimplicit-fallthrough -Wshadow -Wnull-dereference)
target_compile_definitions(inboxer_options INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CONTEXTLESS_CONNECT QT_NO_KEYWORDS
  QT_DISABLE_DEPRECATED_UP_TO=0x060400)
target_include_directories(inboxer_options INTERFACE ${PROJECT_SOURCE_DIR})
if(INBOXER_WERROR)
  target_compile_options(inboxer_options INTERFACE -Werror)
endif()
if(INBOXER_SANITIZE)
  target_compile_options(inboxer_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(inboxer_options INTERFACE -fsanitize=address,undefined)
endif()

# A folder's library is every .cpp in the folder: one library per layer, and a
# new concept's file pair joins its layer without editing the build.
function(inboxer_layer name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC inboxer_options ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE inboxer_options ${ARGN})
  endif()
endfunction()

# The scripts that start third-party peers for the tests (a proxy, a web server,
# a tray host, a sound server, dBASE readers) stand beside the checkout.
set(INBOXER_PEERS_DIR "${PROJECT_SOURCE_DIR}/../shared/peers" CACHE PATH "Peer scripts")

# One test binary per folder of tests/: every .cpp in it, with the shared test main.
# GUI: the tests need a widget application (offscreen); others get a core one.
# LABEL: unit (the default; seconds, nothing but the project's own programs),
# peers (starts third-party programs: a web server, a proxy, dBASE readers) or
# e2e (the whole program on a display); `./test -L unit` runs the first kind.
function(inboxer_test name)
  cmake_parse_arguments(T "GUI" "LABEL" "LIBS;ENV" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  if(T_GUI)
    target_link_libraries(${name} PRIVATE test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE test_main_core)
  endif()
  target_link_libraries(${name} PRIVATE inboxer_options test_support ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  # The dial-up module reaches NetworkManager on the system bus: tests get none,
  # unless they start their own (tests/ras_peers).
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent/inboxer-no-system-bus;INBOXER_SOURCE_DIR=${PROJECT_SOURCE_DIR};INBOXER_PEERS_DIR=${INBOXER_PEERS_DIR};INBOXER_BINARY_DIR=${PROJECT_BINARY_DIR};${T_ENV}"
    TIMEOUT 600 LABELS ${T_LABEL})
endfunction()
