# Run last by `cmake --install`: every folder on the way to an installed file
# is made readable and searchable by every user (go+rx added, nothing taken
# away), whatever the installing user's umask was. CMake makes the folders it
# needs with mkdir under that umask, so under 077 they would be 0700 and no
# other user's IBus or Fcitx 5 could load JXInput. Below DESTDIR only the
# folders inside it are touched.
cmake_policy(VERSION 3.25)

# The manifest names the installed files without DESTDIR.
set(jx_dirs)
foreach(jx_file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  get_filename_component(jx_dir "${jx_file}" DIRECTORY)
  while(NOT jx_dir STREQUAL "/" AND NOT jx_dir STREQUAL "" AND NOT "$ENV{DESTDIR}${jx_dir}" IN_LIST jx_dirs)
    list(APPEND jx_dirs "$ENV{DESTDIR}${jx_dir}")
    get_filename_component(jx_dir "${jx_dir}" DIRECTORY)
  endwhile()
endforeach()
if(jx_dirs)
  execute_process(COMMAND chmod go+rx ${jx_dirs} COMMAND_ERROR_IS_FATAL ANY)
endif()
