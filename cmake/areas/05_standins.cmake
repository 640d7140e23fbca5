# Stand-ins for subsystems not built yet live in *_standins.cpp files beside their owners
# (docs/stand-ins.md). The work that builds an owner deletes the stand-in with its entry.
# Build check: docs/stand-ins.md lists exactly the names the stand-in files define.
add_test(NAME standins.list COMMAND sh ${CMAKE_SOURCE_DIR}/tools/check_standins.sh ${CMAKE_SOURCE_DIR})
add_test(NAME standins.list_selftest
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/core_a/check_standins_selftest.sh ${CMAKE_SOURCE_DIR})
set_tests_properties(standins.list standins.list_selftest PROPERTIES TIMEOUT 120)
