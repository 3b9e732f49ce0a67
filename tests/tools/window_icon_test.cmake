# The committed window icon (app/vorn.ico) is what vorn-window-icon draws;
# VORN_UPDATE_GOLDEN=1 writes the drawn one over it.
#   cmake -DTOOL=vorn-window-icon -DICON=app/vorn.ico -DOUT=dir -P window_icon_test.cmake
execute_process(COMMAND ${TOOL} ${OUT}/vorn.ico RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "vorn-window-icon failed: ${status}")
endif()
if("$ENV{VORN_UPDATE_GOLDEN}" STREQUAL "1")
  file(COPY_FILE ${OUT}/vorn.ico ${ICON})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/vorn.ico ${ICON} RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "${ICON} is not what vorn-window-icon draws now; rerun with VORN_UPDATE_GOLDEN=1 to update it")
endif()
