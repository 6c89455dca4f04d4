# Helpers shared by the folder libraries, the tests and the benchmarks.

# Gives a target JUCE's headers and definitions exactly as the plug-in target compiles them,
# without compiling any JUCE module source a second time.
function(corvane_use_juce target)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Corvane,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Corvane,COMPILE_DEFINITIONS>)
endfunction()

# A GoogleTest executable registered with CTest under "<prefix>.<Suite>.<Test>".
function(corvane_add_gtest target prefix)
    add_executable(${target} ${ARGN})
    target_link_libraries(${target} PRIVATE corvane_warnings)
    gtest_discover_tests(${target}
        TEST_PREFIX ${prefix}.
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "CORVANE_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
endfunction()
