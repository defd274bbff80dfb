# The interface font as the client draws it: Inter from fonts-inter with its contextual alternates and
# ligatures switched off (cmake/plain_inter.py), family "Inter Plain", written to data/fonts beside the
# app module. Target vesk_fonts; the app library depends on it, so every program and suite finds them.
set(VESK_INTER_FOLDER /usr/share/fonts/opentype/inter CACHE PATH
    "Folder of Inter's OpenType files (fonts-inter)")
# Debian's python3-fonttools belongs to the system interpreter, whatever python3 comes first on PATH.
set(VESK_FONTTOOLS_PYTHON /usr/bin/python3 CACHE FILEPATH "Python interpreter with fontTools")

# The faces the client draws with (kInterFaces in src/app/tulvane/tulvane_fonts.cpp): the light and extra
# bold ones are never asked for, and each face registered costs the client's start a scan of its file.
set(VESK_INTER_FILES)
foreach(face Regular Italic Medium MediumItalic SemiBold SemiBoldItalic Bold BoldItalic Black BlackItalic)
    if(NOT EXISTS ${VESK_INTER_FOLDER}/Inter-${face}.otf)
        message(FATAL_ERROR "No Inter-${face}.otf in ${VESK_INTER_FOLDER} (scripts/setup.sh installs fonts-inter)")
    endif()
    list(APPEND VESK_INTER_FILES ${VESK_INTER_FOLDER}/Inter-${face}.otf)
endforeach()
execute_process(COMMAND ${VESK_FONTTOOLS_PYTHON} -c "import fontTools" RESULT_VARIABLE fonttools_missing
                OUTPUT_QUIET ERROR_QUIET)
if(fonttools_missing)
    message(FATAL_ERROR
        "${VESK_FONTTOOLS_PYTHON} cannot import fontTools (scripts/setup.sh installs python3-fonttools)")
endif()

set(plain_fonts)
foreach(source IN LISTS VESK_INTER_FILES)
    get_filename_component(name ${source} NAME)
    string(REGEX REPLACE "^Inter-" "InterPlain-" name ${name})
    set(target ${VESK_OUTPUT_DIR}/data/fonts/${name})
    add_custom_command(OUTPUT ${target}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${VESK_OUTPUT_DIR}/data/fonts
        COMMAND ${VESK_FONTTOOLS_PYTHON} ${CMAKE_SOURCE_DIR}/cmake/plain_inter.py ${source} ${target}
        DEPENDS ${source} ${CMAKE_SOURCE_DIR}/cmake/plain_inter.py
        COMMENT "Deriving ${name}" VERBATIM)
    list(APPEND plain_fonts ${target})
endforeach()
add_custom_target(vesk_fonts ALL DEPENDS ${plain_fonts})
