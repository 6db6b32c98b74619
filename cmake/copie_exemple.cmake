# Copies the sample data the first time only, so a demo session keeps its changes.
if(NOT EXISTS "${DEST}")
  file(COPY "${SOURCE}/" DESTINATION "${DEST}")
  message(STATUS "Données d'exemple copiées dans ${DEST}")
endif()
