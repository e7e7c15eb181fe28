# Packs every file of FOLDER into ARCHIVE with krvarc, in a fixed (sorted) order so that the
# same files always give the same archive. OPTIONS is a comma-separated list of krvarc options;
# STALE, when set, is a file made obsolete by the new archive and removed with it.
file(GLOB files LIST_DIRECTORIES false "${FOLDER}/*")
list(SORT files)
if(NOT files)
  message(FATAL_ERROR "nothing to pack in ${FOLDER}")
endif()
string(REPLACE "," ";" options "${OPTIONS}")
get_filename_component(dir "${ARCHIVE}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
execute_process(COMMAND "${KRVARC}" pack "${ARCHIVE}" ${options} ${files} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "krvarc could not pack ${ARCHIVE}")
endif()
if(STALE)
  file(REMOVE "${STALE}")
endif()
