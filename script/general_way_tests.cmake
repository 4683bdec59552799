# The tests of a script folder run a second time with the fast paths off
# (script/fast_paths.h), under the suffix ".general": the general way of running scripts
# must pass every test that compiled code and the evaluator's shortcuts pass.
function(bv_general_way_tests name)
  # One value per property: the discovered tests' properties are passed on as a flat list,
  # so a list value (two ENVIRONMENT entries) would be cut apart.
  gtest_discover_tests(${name}_tests TEST_SUFFIX ".general" DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       PROPERTIES ENVIRONMENT "BV_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
                                  ENVIRONMENT_MODIFICATION "BV_SCRIPT_FAST_PATHS=set:0" LABELS folder:${name})
endfunction()
