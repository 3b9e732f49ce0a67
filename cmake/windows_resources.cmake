# The Windows resources of a program: its version (from the project's one
# version number), product and company names, a description in Korean, its
# manifest and, for the window, its icon.
#
#   vorn_windows_resources(TARGET DESCRIPTION text [ICON file.ico])
#
# Does nothing where the target is not Windows. The RC language must be
# enabled in the calling directory (enable_language is not allowed in a
# function).
set(VORN_PRODUCT_NAME "VORN 파일 변환기" CACHE STRING "The product name in the programs' version resources")
set(VORN_COMPANY_NAME "VORN" CACHE STRING "The company name in the programs' version resources")

function(vorn_windows_resources target)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DESCRIPTION;ICON" "")
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  set(VORN_RC_FILE_NAME "${name}.exe")
  set(VORN_RC_INTERNAL_NAME "${name}")
  set(VORN_RC_IDENTITY "vorn.${name}")
  set(VORN_RC_DESCRIPTION "${arg_DESCRIPTION}")
  # Windows versions have four parts; the project's has three.
  set(tweak ${PROJECT_VERSION_TWEAK})
  if(NOT tweak)
    set(tweak 0)
  endif()
  set(parts ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH} ${tweak})
  list(JOIN parts "," VORN_RC_VERSION_COMMAS)
  list(JOIN parts "." VORN_RC_VERSION_DOTS)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
  set(VORN_RC_MANIFEST ${dir}/${name}.manifest)
  set(VORN_RC_ICON_LINE "")
  set(depends ${VORN_RC_MANIFEST})
  if(arg_ICON)
    # IDI_ICON1 is the name Qt's Windows platform looks for as the windows'
    # icon; Explorer shows the first icon of the file.
    set(VORN_RC_ICON_LINE "IDI_ICON1 ICON \"${arg_ICON}\"")
    list(APPEND depends ${arg_ICON})
  endif()
  configure_file(${CMAKE_SOURCE_DIR}/cmake/windows/program.manifest.in ${VORN_RC_MANIFEST} @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/windows/program.rc.in ${dir}/${name}.rc @ONLY)
  set_source_files_properties(${dir}/${name}.rc PROPERTIES OBJECT_DEPENDS "${depends}")
  target_sources(${target} PRIVATE ${dir}/${name}.rc)
endfunction()
