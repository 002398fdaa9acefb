# Builds luabind from Debian's source package as the static library luabind51.
#
# Why not Debian's libluabind-dev: it is built against Lua 5.2, and the game's
# scripts need Lua 5.1 and its standard library. Linking that library into a
# Lua 5.1 program either fails or loads both Lua versions and aborts inside
# luabind::open. So we compile the same luabind source against Lua 5.1.
#
# Cost: every translation unit that includes a luabind header takes seconds
# (about 3 s optimised, up to 10 s with the sanitizers) and up to 0.8 GB of
# compiler memory. Keep luabind out of headers: include it only in the few .cpp
# files that define bindings, and hide it behind plain interfaces everywhere
# else. The library itself takes about 30 s (Release) or 45-55 s (sanitizers)
# on 2 cores; ccache makes a rebuild take about a second.
#
# Usage: target_link_libraries(x PRIVATE luabind51) gives the luabind and
# Lua 5.1 include folders (as SYSTEM, so their warnings do not fail our
# -Werror build), the compile definitions luabind's headers must see, and
# links Lua 5.1.

set(QB_LUABIND_SRC ${CMAKE_BINARY_DIR}/_deps/luabind-src)
set(QB_LUABIND_GEN ${CMAKE_BINARY_DIR}/_deps/luabind-gen)

# The Debian source version our patches were made for (bookworm's); the fetch
# takes no other.
set(QB_LUABIND_VERSION 0.9.1+git20150823+dfsg-3)
# Our fixes to luabind, applied in this order on the pristine source:
# - luabind-userdata-alignment.patch: Lua 5.1 aligns userdata to 8 bytes, but
#   luabind built a 16-byte aligned buffer in it (UBSan stops on it).
# - luabind-script-errors.patch: a nil object for a method, a constructor
#   called on an existing object, and an operator with the object on its
#   right are Lua errors instead of crashes.
set(QB_LUABIND_PATCHES
  ${CMAKE_CURRENT_LIST_DIR}/luabind-userdata-alignment.patch
  ${CMAKE_CURRENT_LIST_DIR}/luabind-script-errors.patch)

execute_process(
  COMMAND bash ${PROJECT_SOURCE_DIR}/tools/fetch-luabind.sh ${QB_LUABIND_SRC} ${QB_LUABIND_VERSION}
          ${QB_LUABIND_PATCHES}
  RESULT_VARIABLE qb_luabind_fetch_rc)
# A changed patch or fetch script re-runs the configuration, which re-fetches.
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/tools/fetch-luabind.sh ${QB_LUABIND_PATCHES})
if(NOT qb_luabind_fetch_rc EQUAL 0 OR NOT EXISTS ${QB_LUABIND_SRC}/src/class.cpp)
  message(FATAL_ERROR
    "Could not prepare Debian's luabind source package ${QB_LUABIND_VERSION} with "
    "our patches in ${QB_LUABIND_SRC}: tools/fetch-luabind.sh says why above "
    "(exit status '${qb_luabind_fetch_rc}').")
endif()

if(NOT TARGET PkgConfig::LUA51)
  pkg_check_modules(LUA51 REQUIRED IMPORTED_TARGET lua5.1)
endif()
find_package(Boost REQUIRED)

# luabind's own build writes this header from its CMake options; all options
# stay at their defaults (exceptions and error checking on, thread-safe).
configure_file(${QB_LUABIND_SRC}/build_information.hpp.cmake_in
               ${QB_LUABIND_GEN}/luabind/build_information.hpp)

file(GLOB qb_luabind_sources CONFIGURE_DEPENDS ${QB_LUABIND_SRC}/src/*.cpp)
add_library(luabind51 STATIC ${qb_luabind_sources})
target_include_directories(luabind51 SYSTEM PUBLIC ${QB_LUABIND_SRC} ${QB_LUABIND_GEN})
# LUABIND_USE_CXX11 replaces std::auto_ptr (gone in C++17) with unique_ptr;
# BOOST_BIND_GLOBAL_PLACEHOLDERS keeps boost/bind.hpp from warning on every include.
# Both change the headers' contents, so users must see them too.
target_compile_definitions(luabind51 PUBLIC LUABIND_USE_CXX11 BOOST_BIND_GLOBAL_PLACEHOLDERS)
target_link_libraries(luabind51 PUBLIC PkgConfig::LUA51 Boost::headers)
# Third-party code: its warnings are not ours to fix.
target_compile_options(luabind51 PRIVATE -w)
