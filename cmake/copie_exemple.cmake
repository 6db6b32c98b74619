# Copies the sample data the first time only, so a demo session keeps its changes.
# The password file is only masked, and git cannot hold its mode: its copy is made 0600.
if(NOT EXISTS "${DEST}")
  file(COPY "${SOURCE}/" DESTINATION "${DEST}" PATTERN mdp.txt EXCLUDE)
  file(COPY "${SOURCE}/mdp.txt" DESTINATION "${DEST}"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE)
  message(STATUS "Données d'exemple copiées dans ${DEST}")
endif()
