# pelm_layer(<folder> [USES <layer>...] [LINKS <library>...])
#
# Makes the library pelm_<folder> from every source below src/<folder>. USES names the layers that it stands on;
# LINKS names outside libraries, which stay private to it. The test "layers" holds the includes against this graph.
function(pelm_layer folder)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES;LINKS")
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
    # A module is loaded at run time, not linked; its target is declared beside the layers.
    list(FILTER sources EXCLUDE REGEX "/(main|.*_module)\\.cpp$")
    if(NOT sources)
        file(CONFIGURE OUTPUT empty.cpp CONTENT "")
        set(sources ${CMAKE_CURRENT_BINARY_DIR}/empty.cpp)
    endif()

    add_library(pelm_${folder} STATIC ${sources})
    target_include_directories(pelm_${folder} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(pelm_${folder} PRIVATE ${arg_LINKS})

    set(visible ${folder})
    foreach(layer IN LISTS arg_USES)
        target_link_libraries(pelm_${folder} PUBLIC pelm_${layer})
        get_target_property(below pelm_${layer} PELM_VISIBLE)
        list(APPEND visible ${below})
    endforeach()
    list(REMOVE_DUPLICATES visible)
    set_target_properties(pelm_${folder} PROPERTIES PELM_VISIBLE "${visible}")

    list(JOIN visible "|" pattern)
    set_property(GLOBAL APPEND PROPERTY PELM_LAYERS "${folder}=${pattern}")
endfunction()
