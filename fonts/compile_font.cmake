# Compiles one X11 font (its ISO10646-1 form) into a .GFT file of code page 437's characters
# 32..255 in the cell of its ASCII: gunzip the .pcf.gz, pcf2bdf, then gftc.
# Called by fonts/CMakeLists.txt with GZIP, PCF2BDF, GFTC, SOURCE, WORK, OUTPUT.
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

execute_process(COMMAND ${GFTC} ${WORK}/${base}.bdf ${OUTPUT} --first 32 --last 255
                        --code-page --ascii-cell
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "gftc failed on ${WORK}/${base}.bdf")
endif()
