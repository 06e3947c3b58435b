# The Windows build (cmake/mingw-w64-x86_64.cmake): one static program that
# needs only Windows' own libraries. libspng and xxHash have no Windows
# packages in Debian: their Debian sources, which scripts/setup-windows
# fetches into TAVRIN_WINDOWS_SOURCES, are compiled here.
set(TAVRIN_WINDOWS_SOURCES "$ENV{HOME}/.cache/tavrin/src" CACHE PATH "Where scripts/setup-windows put the sources")

# mingw's off_t is 32 bits unless asked: a menu over 2 GiB needs 64. The
# <windows.h> macros min and max would hide std::min and std::max.
add_compile_definitions(_FILE_OFFSET_BITS=64 NOMINMAX WIN32_LEAN_AND_MEAN)
add_link_options(-static)
# mingw's g++ 12 warns of a false -Wrestrict in std::string at -O3.
string(REPLACE "-O3" "-O2" CMAKE_CXX_FLAGS_RELEASE "${CMAKE_CXX_FLAGS_RELEASE}")

enable_language(C)
find_package(ZLIB REQUIRED)
file(GLOB SPNG_DIR LIST_DIRECTORIES true "${TAVRIN_WINDOWS_SOURCES}/libspng-*")
add_library(spng STATIC ${SPNG_DIR}/spng/spng.c)
target_include_directories(spng SYSTEM PUBLIC ${SPNG_DIR}/spng)
target_compile_definitions(spng PUBLIC SPNG_STATIC)
target_compile_options(spng PRIVATE -w)
target_link_libraries(spng PUBLIC ZLIB::ZLIB)
add_library(PkgConfig::SPNG ALIAS spng)

file(GLOB XXHASH_DIR LIST_DIRECTORIES true "${TAVRIN_WINDOWS_SOURCES}/xxhash-*")
add_library(xxhash STATIC ${XXHASH_DIR}/xxhash.c ${XXHASH_DIR}/xxh_x86dispatch.c)
target_include_directories(xxhash SYSTEM PUBLIC ${XXHASH_DIR})
target_compile_options(xxhash PRIVATE -w)
add_library(PkgConfig::XXHASH ALIAS xxhash)

# Wine starts each test program in about a second: GoogleTest's tests are
# found as ctest runs, in the Wine prefix that scripts/test-windows made.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
