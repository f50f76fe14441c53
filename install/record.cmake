# Included by `cmake --install` before anything is installed, where it notes the folders that the
# install is about to make; record_files(), called after the last file, then writes the record
# that install/uninstall.sh undoes, one entry a line:
#   destdir DESTDIR      the staging folder of the environment's DESTDIR (empty for none)
#   prefix PREFIX        the install prefix
#   dir PATH             a folder that did not exist before this install, DESTDIR included
#   file SHA256 PATH     an installed file, DESTDIR included, and its checksum
# record_file and record_dirs (the destination folders, relative to the prefix or absolute) are
# set by the install rules before the include.
cmake_policy(VERSION 3.25)
set(record_made)
foreach(dir IN LISTS record_dirs)
  if(NOT IS_ABSOLUTE "${dir}")
    set(dir "${CMAKE_INSTALL_PREFIX}/${dir}")
  endif()
  set(dir "$ENV{DESTDIR}${dir}")
  # From the destination up to the first folder that exists, outermost last.
  while(NOT EXISTS "${dir}" AND NOT "${dir}" IN_LIST record_made)
    list(APPEND record_made "${dir}")
    get_filename_component(dir "${dir}" DIRECTORY)
  endwhile()
endforeach()

function(record_files)
  set(text "destdir $ENV{DESTDIR}\nprefix ${CMAKE_INSTALL_PREFIX}\n")
  foreach(dir IN LISTS record_made)
    string(APPEND text "dir ${dir}\n")
  endforeach()
  foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    file(SHA256 "$ENV{DESTDIR}${file}" sum)
    string(APPEND text "file ${sum} $ENV{DESTDIR}${file}\n")
  endforeach()
  file(WRITE "${record_file}" "${text}")
endfunction()
