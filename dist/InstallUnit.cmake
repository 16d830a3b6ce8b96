# Installs the ad server's systemd unit with its ExecStart naming the program where this
# install puts it (the unit file may name another folder, such as /usr/local/bin).
# Set by dist/Install.cmake: HR_UNIT_SOURCE, HR_BINDIR.
file(READ "${HR_UNIT_SOURCE}" unit)
string(REGEX REPLACE "ExecStart=[^ \n]*haulroute-adserver"
       "ExecStart=${CMAKE_INSTALL_PREFIX}/${HR_BINDIR}/haulroute-adserver" unit "${unit}")
set(dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/systemd/system")
message(STATUS "Installing: ${dir}/haulroute-adserver.service")
file(MAKE_DIRECTORY "${dir}")
file(WRITE "${dir}/haulroute-adserver.service" "${unit}")
