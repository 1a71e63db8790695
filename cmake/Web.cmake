# The web build: the same game compiled by Emscripten against the libraries that
# scripts/web.sh built into PUZZLEBOX_WEB_SYSROOT, linked into build-web/site/ with the
# page, the packed content and the fonts. scripts/web.sh is the way in.
set(PUZZLEBOX_WEB_SYSROOT "" CACHE PATH "the web libraries' install folder")
set(PUZZLEBOX_WEB_CONTENT "" CACHE PATH "the compiled content (a host build's content folder)")
set(PUZZLEBOX_WEB_SITE "${PROJECT_BINARY_DIR}/site" CACHE PATH "where the site is put together")
if(NOT IS_DIRECTORY "${PUZZLEBOX_WEB_SYSROOT}/include/SDL2")
    message(FATAL_ERROR "PUZZLEBOX_WEB_SYSROOT must name the libraries scripts/web.sh built")
endif()
set(sysroot ${PUZZLEBOX_WEB_SYSROOT})

# nlohmann-json: its header folder alone, copied into the sysroot.
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${sysroot}/include)

# The SDL2 family as static archives, in link order.
add_library(puzzlebox_web_libs INTERFACE)
target_include_directories(puzzlebox_web_libs SYSTEM INTERFACE ${sysroot}/include/SDL2
    ${sysroot}/include)
foreach(lib SDL2_image SDL2_ttf SDL2_mixer SDL2 freetype zstd)
    target_link_libraries(puzzlebox_web_libs INTERFACE ${sysroot}/lib/lib${lib}.a)
endforeach()

# The template and JSON readers throw; Emscripten's libc++ has no std::bit_cast.
add_compile_options(-fexceptions
    "SHELL:-include ${PROJECT_SOURCE_DIR}/cmake/web/libcxx_compat.h")
add_link_options(-fexceptions)
