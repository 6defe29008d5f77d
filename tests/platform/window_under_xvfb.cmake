# Runs the desktop demo in a real window on a virtual display, saves a frame
# and checks that a window was used and the picture was written.
file(REMOVE ${OUT})
execute_process(
  COMMAND ${XVFB_RUN} -a -s "-screen 0 1024x768x24" ${DEMO} --frames 30 --screenshot ${OUT}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "desktop demo under a virtual display failed (${rc}):\n${out}\n${err}")
endif()
if("${err}${out}" MATCHES "running headless")
  message(FATAL_ERROR "the demo did not open a window:\n${err}")
endif()
if(NOT EXISTS ${OUT})
  message(FATAL_ERROR "no screenshot at ${OUT}:\n${err}")
endif()
file(SIZE ${OUT} size)
if(size LESS 100)
  message(FATAL_ERROR "screenshot ${OUT} is only ${size} bytes")
endif()
