# The web build (emscripten): xtaldiv.js and xtaldiv-conform.js run under
# node on the standard streams (node's file system as it is: byte for byte
# the pipe mode and the conformance tool), and xtaldiv.html, the whole
# program in one page: script and wasm inline, no request of any kind, a
# Content-Security-Policy that lets only its own inline script and styles
# and the wasm run.
set(web_dir ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/web)
# The wasm inside the script (a separate .wasm cannot be loaded from a file
# path by this emscripten under node); memory grows as needed; the program
# waits on the page's promises (keys, time slices) through asyncify.
set(web_common_link -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1 -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536)
set(node_link -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 --pre-js ${web_dir}/node_environment.js)
foreach(target xtaldiv xtaldiv-conform)
  target_link_options(${target} PRIVATE ${web_common_link} ${node_link})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${web_dir}/node_environment.js)
endforeach()

# The page: the same program, linked for the browser into the page's shell,
# then given its Content-Security-Policy (the hashes of its inline script
# and styles).
add_executable(xtaldiv-page src/main.cpp src/host_web.cpp)
target_link_libraries(xtaldiv-page PRIVATE xt_frame)
set_target_properties(xtaldiv-page PROPERTIES SUFFIX .html)
target_link_options(xtaldiv-page PRIVATE ${web_common_link} -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sMINIFY_HTML=0
  --shell-file ${web_dir}/page_shell.html --pre-js ${web_dir}/page.js)
set_property(TARGET xtaldiv-page APPEND PROPERTY LINK_DEPENDS ${web_dir}/page_shell.html ${web_dir}/page.js)
find_package(Python3 COMPONENTS Interpreter REQUIRED)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/xtaldiv.html
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/web_page_policy.py
          $<TARGET_FILE:xtaldiv-page> ${CMAKE_CURRENT_BINARY_DIR}/xtaldiv.html
  DEPENDS xtaldiv-page ${CMAKE_CURRENT_SOURCE_DIR}/cmake/web_page_policy.py VERBATIM)
add_custom_target(xtaldiv-html ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/xtaldiv.html)

# Tests: the conformance data and the pipe sessions through the node
# programs, as the other cross builds run them under their emulators; the
# page in headless Chromium.
if(NOT XTALDIV_TESTS STREQUAL "" AND NOT XTALDIV_TESTS)
  return()
endif()
enable_testing()
find_program(XTALDIV_NODE NAMES node nodejs REQUIRED)
foreach(script test_conformance test_sessions)
  add_test(NAME e2e.${script}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e/${script}.py
            --bin $<TARGET_FILE:xtaldiv> --conform $<TARGET_FILE:xtaldiv-conform>
            --data ${CMAKE_CURRENT_SOURCE_DIR}/tests/data --emulator ${XTALDIV_NODE})
  set_tests_properties(e2e.${script} PROPERTIES TIMEOUT 600)
endforeach()
# Debian's python3-selenium is Debian's python3's.
find_program(XTALDIV_BROWSER_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
add_test(NAME e2e.web_page
  COMMAND ${XTALDIV_BROWSER_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e/web_page.py
          --page ${CMAKE_CURRENT_BINARY_DIR}/xtaldiv.html --data ${CMAKE_CURRENT_SOURCE_DIR}/tests/data
          --screenshot ${CMAKE_CURRENT_BINARY_DIR}/xtaldiv-page.png)
set_tests_properties(e2e.web_page PROPERTIES TIMEOUT 600)
