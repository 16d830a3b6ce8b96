# Installs HR_SOURCE as HR_DESTINATION/HR_NAME under the prefix being installed to, with each
# match of HR_MATCH replaced by HR_REPLACE, in which "<prefix>" stands for that prefix: what the
# file names (the program a service starts, the pictures metainfo shows) is where this install,
# or the package, puts it. Set by dist/Install.cmake.
file(READ "${HR_SOURCE}" text)
string(REPLACE "<prefix>" "${CMAKE_INSTALL_PREFIX}" replacement "${HR_REPLACE}")
string(REGEX REPLACE "${HR_MATCH}" "${replacement}" text "${text}")
set(dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${HR_DESTINATION}")
message(STATUS "Installing: ${dir}/${HR_NAME}")
file(MAKE_DIRECTORY "${dir}")
file(WRITE "${dir}/${HR_NAME}" "${text}")
