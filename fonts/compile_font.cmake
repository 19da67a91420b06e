# Compiles one X11 font into a .GFT file: gunzip the .pcf.gz, pcf2bdf, then gftc.
# Called by fonts/CMakeLists.txt with GZIP, PCF2BDF, GFTC, SOURCE, WORK, OUTPUT, FIRST, LAST.
file(MAKE_DIRECTORY ${WORK})
get_filename_component(base ${SOURCE} NAME_WE)

execute_process(COMMAND ${GZIP} -dc ${SOURCE} OUTPUT_FILE ${WORK}/${base}.pcf
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${SOURCE}")
endif()

execute_process(COMMAND ${PCF2BDF} -o ${WORK}/${base}.bdf ${WORK}/${base}.pcf
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "pcf2bdf failed on ${WORK}/${base}.pcf")
endif()

execute_process(COMMAND ${GFTC} ${WORK}/${base}.bdf ${OUTPUT} --first ${FIRST} --last ${LAST}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "gftc failed on ${WORK}/${base}.bdf")
endif()
