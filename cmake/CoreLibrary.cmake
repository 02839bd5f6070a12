# One folder of the portable core as a static library of its own, linked to the libraries the
# design lets it use and to nothing else:
#
#   wickerlane_core_library(NAME SOURCES file... DEPENDS library...)
#
# Static libraries do not mind an undefined symbol until the program is linked, and by then every
# folder is on the link line. So, unless sanitizing, a check links the whole library into a shared
# object that may leave no symbol undefined: a call into a folder NAME does not list fails there.
set(WICKERLANE_LINK_CHECK_SOURCE ${CMAKE_BINARY_DIR}/link_check.cpp)
if(NOT EXISTS ${WICKERLANE_LINK_CHECK_SOURCE})
  file(WRITE ${WICKERLANE_LINK_CHECK_SOURCE} "// Every symbol comes from the library checked.\n")
endif()

function(wickerlane_core_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;DEPENDS")
  add_library(${name} STATIC ${arg_SOURCES})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(${name} PUBLIC ${arg_DEPENDS})
  if(NOT WICKERLANE_SANITIZE)
    add_library(${name}_link_check SHARED ${WICKERLANE_LINK_CHECK_SOURCE})
    target_link_libraries(${name}_link_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
    target_link_options(${name}_link_check PRIVATE LINKER:--no-undefined)
  endif()
endfunction()
