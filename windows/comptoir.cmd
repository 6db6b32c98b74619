@echo off
rem The customers' counter: boutique.exe once per customer, the window cleared before each
rem and kept after each until Entree. Ctrl-C stops it (then O, or Y, at cmd's question).
rem The working folder (the shortcut's "Start in") is the shop folder.
rem Exit status: 1 when boutique.exe is not beside this file or the working folder has no
rem donnee\ (after a pause, so that the line can be read). Otherwise the loop never ends
rem by itself: Ctrl-C answered O/Y, or the window closed, ends it with the status cmd then
rem gives (the interrupted program's, -1073741510 = 0xC000013A for Ctrl-C).
rem After a run whose status is not 0 (1: something was not saved; a negative status: the
rem program was ended from outside, Ctrl-C answered N included) the customer is asked to
rem call the staff before the pause. The end of input (Ctrl-Z) at the pause is an empty
rem line here: cmd cannot tell it apart, so the loop goes on.
rem The accented letters are in code page 850 (also 437), the console's own, which
rem boutique.exe gives back when it ends.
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
set statut=%ERRORLEVEL%
if not "%statut%"=="0" (
  echo.
  echo ATTENTION : cette s‚ance n'a pas tout enregistr‚ ^(code %statut%^). Merci d'appeler le personnel du magasin.
)
echo Appuyez sur Entr‚e pour le client suivant.
set _=
set /p _=
goto client
