# One static library per source folder; its sources are every .cpp/.h in it.
# brisquel_module(NAME DIR LIBS...)
function(brisquel_module name dir)
  file(GLOB _src CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp"
                                   "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h")
  if(NOT _src)
    # A folder that has no code yet still gives a library to link against.
    set(_src "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
    file(WRITE "${_src}" "namespace {}\n")
  endif()
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARGN})
  target_compile_definitions(${name} PRIVATE
    BRISQUEL_RESOURCE_BUILD_DIR="${BRISQUEL_RESOURCE_BUILD_DIR}"
    BRISQUEL_RESOURCE_INSTALL_DIR="${BRISQUEL_RESOURCE_INSTALL_DIR}"
    BRISQUEL_VERSION="${PROJECT_VERSION}")
endfunction()

# One GoogleTest binary per test folder: every *_test.cpp in it plus any helper .cpp.
# brisquel_tests(NAME DIR LIBS...)
function(brisquel_tests name dir)
  file(GLOB _src CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp"
                                   "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h")
  if(NOT _src)
    return()
  endif()
  add_executable(${name} ${_src})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
  target_compile_definitions(${name} PRIVATE
    BRISQUEL_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/${dir}/data"
    BRISQUEL_CORPUS_DIR="${PROJECT_SOURCE_DIR}/../shared/corpus/real"
    BRISQUEL_RESOURCE_BUILD_DIR="${BRISQUEL_RESOURCE_BUILD_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
               LABELS ${dir})
endfunction()
