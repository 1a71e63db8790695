# The web build's site: the game linked with its packed content and fonts into
# PUZZLEBOX_WEB_SITE, then the page, the manifest, the icons and the service worker beside
# it (web/site.py). Included from src/ when building with Emscripten.
set(site ${PUZZLEBOX_WEB_SITE})
set(web ${PROJECT_SOURCE_DIR}/web)
set(fonts ${PROJECT_BINARY_DIR}/web-fonts)
if(NOT IS_DIRECTORY "${PUZZLEBOX_WEB_CONTENT}/Prefab")
    message(FATAL_ERROR "PUZZLEBOX_WEB_CONTENT must name a compiled content folder")
endif()

# Fonts cut down to the glyphs the game's texts use.
file(GLOB_RECURSE text_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/*.json
    ${PROJECT_SOURCE_DIR}/content/*.csv)
set(font_files ${fonts}/DejaVuSans.ttf ${fonts}/DroidSansFallbackFull.ttf ${fonts}/NanumGothic.ttf)
add_custom_command(OUTPUT ${font_files}
    COMMAND /usr/bin/python3 ${web}/subset_fonts.py ${PROJECT_SOURCE_DIR}/content ${fonts}
    DEPENDS ${web}/subset_fonts.py ${text_sources}
    COMMENT "Cutting the fonts down to the game's glyphs"
    VERBATIM)
add_custom_target(puzzlebox_web_fonts DEPENDS ${font_files})

file(GLOB_RECURSE packed_content CONFIGURE_DEPENDS ${PUZZLEBOX_WEB_CONTENT}/*)
add_dependencies(puzzlebox puzzlebox_web_fonts)
set_target_properties(puzzlebox PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${site}
    SUFFIX ".js"
    LINK_DEPENDS "${web}/pre.js;${web}/library_sdl.js;${font_files};${packed_content}")
target_link_options(puzzlebox PRIVATE
    -O2
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=67108864
    -sMIN_WEBGL_VERSION=1
    -sMAX_WEBGL_VERSION=2
    -sFORCE_FILESYSTEM=1
    -lidbfs.js
    # What the page calls (named, so that the linker takes them from the static libraries).
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_puzzlebox_web_back,_puzzlebox_web_motion,_puzzlebox_web_picked
    "SHELL:--js-library ${web}/library_sdl.js"
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=puzzlebox_sdl_runtime
    "SHELL:--pre-js ${web}/pre.js"
    # The replays are for tests; the sources' compiled forms are what the game reads.
    "SHELL:--preload-file ${PUZZLEBOX_WEB_CONTENT}@/content"
    "SHELL:--exclude-file ${PUZZLEBOX_WEB_CONTENT}/Replays"
    "SHELL:--preload-file ${fonts}@/fonts")

file(GLOB web_files CONFIGURE_DEPENDS ${web}/*)
add_custom_target(puzzlebox_site ALL
    COMMAND /usr/bin/python3 ${web}/site.py ${site} ${PROJECT_SOURCE_DIR}
    DEPENDS puzzlebox ${web_files}
    COMMENT "Putting the site together in ${site}"
    VERBATIM)
