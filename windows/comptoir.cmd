@echo off
rem Boucle du comptoir : une execution de boutique.exe par client, la fenetre effacee
rem avant chacun. Ctrl-C arrete (puis O a la question de cmd).
rem Le dossier de travail (le "Demarrer dans" du raccourci) est le dossier du magasin.
if not exist "%~dp0boutique.exe" (
  echo boutique.exe introuvable a cote de %~nx0.
  pause
  exit /b 1
)
if not exist donnee\ (
  echo Pas de dossier donnee dans %CD%.
  echo Le raccourci doit demarrer dans le dossier du magasin.
  pause
  exit /b 1
)
:client
cls
"%~dp0boutique.exe"
goto client
