# A text file as Windows programs expect it: CRLF line ends, and with BOM=ON a UTF-8 byte
# order mark, without which Notepad may show the accents as another code page.
#   cmake -DSOURCE=file -DDEST=file [-DBOM=ON] -P texte_windows.cmake
file(READ ${SOURCE} texte)
string(REPLACE "\r\n" "\n" texte "${texte}")
string(REPLACE "\n" "\r\n" texte "${texte}")
if(BOM)
  string(ASCII 239 187 191 marque)
  set(texte "${marque}${texte}")
endif()
file(WRITE ${DEST} "${texte}")
