# Helpers shared by the folder libraries, the tests and the benchmarks.

# Gives a target JUCE's headers and definitions exactly as the plug-in target compiles them,
# without compiling any JUCE module source a second time.
function(corvane_use_juce target)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Corvane,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Corvane,COMPILE_DEFINITIONS>)
    # Parsing JUCE's headers costs about 5 s of CPU per translation unit, far more than the code of
    # a typical source here: such targets are compiled as unity builds, up to 24 sources per unit.
    # A source keeps its file-local helpers in a namespace named after the file (editor_controls_test,
    # panels_test), so that the sources of one unit do not collide.
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 24)
    # In a unit every source is an included file, for which GCC reports each class deriving from a
    # type of internal linkage (a test on a fixture in an unnamed namespace): no fault in one unit.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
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
