# A text file as Windows programs expect it: CRLF line ends, and with BOM=ON a UTF-8 byte
# order mark, without which Notepad may show the accents as another code page. With PAQUET,
# "@PAQUET@" becomes the packages' name (boutique-1.0.0-Windows).
#   cmake -DSOURCE=file -DDEST=file [-DBOM=ON] [-DPAQUET=name] -P texte_windows.cmake
cmake_minimum_required(VERSION 3.25)
file(READ ${SOURCE} texte)
string(REPLACE "\r\n" "\n" texte "${texte}")
string(REPLACE "\n" "\r\n" texte "${texte}")
if(DEFINED PAQUET)
  string(REPLACE "@PAQUET@" "${PAQUET}" texte "${texte}")
endif()
if(BOM)
  string(ASCII 239 187 191 marque)
  set(texte "${marque}${texte}")
endif()
file(WRITE ${DEST} "${texte}")
