#!/bin/bash
# Saves under faults: runs the real program on a small data folder, breaks the folder or
# one system call of a save, and checks what the user and the disk are left with.
#
#   fautes.sh BOUTIQUE CASE     run one case (exit 77 = skipped)
#   fautes.sh BOUTIQUE --list   print the case names
#
# Each case checks: exit status 1 when a save failed, else 0; the failing saver's message
# and the line that names the file not saved on standard error (and nothing else there);
# no success line for that file, the others' lines present; every data file byte for
# byte as it was; no temporary file left; "Au revoir !" last.
set -u

BOUTIQUE=${1:?program path}
CAS=${2:?case name or --list}
SAUT=77

# name | interface | breakage | expected failures (m = password, a = catalogue,
# c = customers, - = none). Interface "mdp" is the manager changing the password first;
# "mdp_fin" the same with the input ending right after the change.
# Breakage: "absent" removes donnee/ while the menu waits; "dossier_ro" and "fichier_ro:F"
# take away write permission; "plein" makes donnee/ a small file system filled up (root
# only), and the session changes both files; "repertoire:F" makes F a directory;
# "SYSCALL:ERRNO:F" fails that call of F's save through strace ("renameat_bak": the
# rename of the new backup over the old one). An exchange refused with EINVAL (a file
# system without it) is met by a plain rename, the old file first linked aside to become
# the .bak: the linkat rows, and copie_eintr, refuse every exchange so as to reach that
# link. A hard link refused with EPERM is met by copying the old file to its .bak
# instead, so that save still succeeds. Both data files start with an old .bak, which a
# failed save must leave untouched. "renameat" is the final step into place, a rename or
# an exchange (renameat2). An upper-case failure (A, C) is a save whose file was replaced
# but whose backup could not take the old .bak's place: its success line, a line naming
# the .bak, the older .bak kept, status 1.
# "copie_eintr:F": no exchange and no hard links, so F's old version is copied to become
# its .bak, and the first read of that copy is interrupted by a signal (EINTR): read
# again, the save still succeeds.
# "fsync_dossier" fails the sync of the folder once the new file is in place: D (catalogue)
# and E (customers) are such saves, told as saved but not confirmed on the disk, status 1.
# A fourth field fails the Nth such call: with a catalogue of 100 very large prices the
# save takes two writes, and the second one fails after the first has gone to disk.
# "taille:N" runs the program under ulimit -f N (blocks of 1024 bytes) with that large
# catalogue, whose new file outgrows the limit; "descripteurs:N" under ulimit -n N.
# "lecture:ERRNO:F" fails the load's second read of F, a file of more than one read's
# worth whose records before and after the failure must all stay; the load says so.
CAS_TABLE='
resp_dossier_absent         resp   absent                 ac
client_dossier_absent       client absent                 c
resp_dossier_lecture_seule  resp   dossier_ro             ac
client_dossier_lecture_seule client dossier_ro            c
resp_articles_lecture_seule resp   fichier_ro:articles    a
resp_clients_lecture_seule  resp   fichier_ro:client      c
client_clients_lecture_seule client fichier_ro:client     c
resp_articles_repertoire    resp   repertoire:articles    a
resp_clients_repertoire     resp   repertoire:client      c
resp_articles_open          resp   openat:EACCES:articles a
resp_articles_write         resp   write:ENOSPC:articles  a
resp_articles_write_milieu  resp   write:EIO:articles:2   a
resp_articles_fsync         resp   fsync:EIO:articles     a
resp_articles_close         resp   close:EIO:articles     a
resp_articles_fchmod        resp   fchmod:EPERM:articles  a
resp_articles_link          resp   linkat:EMLINK:articles   a
resp_articles_rename        resp   renameat:EXDEV:articles  a
resp_clients_open           resp   openat:EMFILE:client   c
resp_clients_write          resp   write:EIO:client       c
resp_clients_fsync          resp   fsync:EIO:client       c
resp_clients_close          resp   close:EIO:client       c
resp_clients_link           resp   linkat:EMLINK:client     c
resp_clients_rename         resp   renameat:EROFS:client    c
client_clients_open         client openat:EACCES:client   c
client_clients_write        client write:ENOSPC:client    c
client_clients_fsync        client fsync:EIO:client       c
client_clients_close        client close:EIO:client       c
client_clients_link         client linkat:EMLINK:client     c
client_clients_rename       client renameat:EXDEV:client    c
resp_articles_link_copie    resp   linkat:EPERM:articles    -
resp_articles_sauvegarde    resp   renameat_bak:EBUSY:articles A
client_clients_sauvegarde   client renameat_bak:EACCES:client C
resp_articles_fsync_dossier resp   fsync_dossier:EIO:articles D
client_clients_fsync_dossier client fsync_dossier:EIO:client E
mdp_dossier_lecture_seule   mdp    dossier_ro             mac
mdp_open                    mdp    openat:EACCES:mdp      m
mdp_write                   mdp    write:ENOSPC:mdp       m
mdp_fsync                   mdp    fsync:EIO:mdp          m
mdp_rename                  mdp    renameat:EXDEV:mdp       m
client_clients_link_copie   client linkat:EPERM:client      -
client_clients_copie_eintr  client copie_eintr:client      -
resp_clients_sans_echange   resp   renameat:EINVAL:client   -
client_clients_sans_echange client renameat:EINVAL:client   -
resp_disque_plein           resp   plein                  ac
client_disque_plein         client plein                  c
mdp_disque_plein            mdp    plein                  mac
mdp_fin_dossier_lecture_seule mdp_fin dossier_ro          m
resp_articles_trop_grand    resp   taille:8               a
client_descripteurs         client descripteurs:7         c
resp_descripteurs           resp   descripteurs:7         ac
client_clients_lecture      client lecture:EIO:client     -
resp_articles_lecture       resp   lecture:EIO:articles   -
'

if [ "$CAS" != --list ]; then
    # The program runs from the case's folder.
    BOUTIQUE=$(realpath "$BOUTIQUE") || exit 2
    [ -x "$BOUTIQUE" ] || { echo "no program at $BOUTIQUE" >&2; exit 2; }
fi
if [ "$CAS" = --list ]; then
    echo "$CAS_TABLE" | awk 'NF { print $1 }'
    exit 0
fi
LIGNE=$(echo "$CAS_TABLE" | awk -v n="$CAS" '$1 == n')
[ -n "$LIGNE" ] || { echo "unknown case $CAS" >&2; exit 2; }
read -r _ INTERFACE PANNE ECHECS <<<"$LIGNE"

declare -A TEXTE_ERRNO=(
    [EACCES]="Permission denied" [ENOSPC]="No space left on device" [EIO]="Input/output error"
    [EMLINK]="Too many links" [EXDEV]="Invalid cross-device link" [EROFS]="Read-only file system"
    [EMFILE]="Too many open files" [EPERM]="Operation not permitted" [EBUSY]="Device or resource busy"
    [ENOENT]="No such file or directory" [EISDIR]="Is a directory" [EINVAL]="Invalid argument"
    [EFBIG]="File too large"
)

ECHEC=0
echouer() { echo "FAIL [$CAS]: $*" >&2; ECHEC=1; }

. "$(dirname "${BASH_SOURCE[0]}")/../commun/plafond.sh"
DOSSIER=$(mktemp -d "${TMPDIR:-/tmp}/fautes.XXXXXX")
MONTE=""
trap '[ -n "$MONTE" ] && umount "$MONTE"; chmod -R u+w "$DOSSIER" 2>/dev/null; rm -rf "$DOSSIER"' EXIT
chmod 755 "$DOSSIER"
TRAVAIL=$DOSSIER/travail
mkdir -p "$TRAVAIL/donnee" "$DOSSIER/origine"
printf 'abc 0' >"$TRAVAIL/donnee/mdp.txt"
# Each data file ends with one line feed more than a save writes, so that every save
# has something to write: a save that succeeded leaves the file without it.
printf '\t 1\t  2.50\t 3.00\t 4.99\n\t 12\t  0.12\t 1.00\t 10.00\n\n' >"$TRAVAIL/donnee/articles.txt"
printf '7 1.50 0\n8 0.00 1\n\n' >"$TRAVAIL/donnee/client.txt"
# An older backup each: a failed save must leave it as it was.
printf 'ancienne copie\n' >"$TRAVAIL/donnee/articles.txt.bak"
printf 'ancienne copie\n' >"$TRAVAIL/donnee/client.txt.bak"

if [ "$INTERFACE" = resp ]; then
    AVANT=$'1\nabc\n'
    APRES=$'12\n'
elif [ "$INTERFACE" = mdp ]; then
    AVANT=$'1\nabc\n11\n0\nnouveau\nnouveau\n3\n'
    APRES=$'12\n'
elif [ "$INTERFACE" = mdp_fin ]; then
    AVANT=$'1\nabc\n11\n0\nnouveau\nnouveau\n3\n'
    APRES=''
else
    AVANT=$'2\n7\n0\n10\n10\n'
    APRES=$'9\n'
fi
# Sessions that change what they save: a save with nothing new may have nothing to write.
if [ "$PANNE" = plein ]; then
    case "$INTERFACE" in
    resp | mdp) AVANT+=$'5\n2001\n1.25\n3.5\n19.99\n8\n106\n' ;;
    client) AVANT+=$'3\n1\n1\n' ;;
    esac
fi

# Root passes every permission check, so the program runs as an ordinary user there.
LANCEUR=()
if [ "$(id -u)" = 0 ]; then
    command -v setpriv >/dev/null || { echo "setpriv missing: skipped"; exit $SAUT; }
    LANCEUR=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
fi

fichier_de() { case "$1" in articles) echo articles.txt ;; mdp) echo mdp.txt ;; *) echo client.txt ;; esac; }
ERREUR_ATTENDUE=""
message_de() {  # saver message for file key $1 and errno name $2, then the lost-work line
    case "$1" in
    m) printf "Erreur lors de l'ouverture du fichier.\n" ;;
    a) printf '\n Problème ouverture ficher\n' ;;
    *) printf 'fopen: %s\n' "${TEXTE_ERRNO[$2]}" ;;
    esac
    local nom
    case "$1" in m) nom=mdp.txt ;; a) nom=articles.txt ;; *) nom=client.txt ;; esac
    printf "Échec de l'enregistrement de donnee/%s (%s) : " "$nom" "${TEXTE_ERRNO[$2]}"
    printf "les modifications de cette session n'y sont pas enregistrées.\n"
}
copie_non_gardee() {  # the line of a save whose .bak kept the older version, key $1 (A, C)
    local nom
    [ "$1" = A ] && nom=articles.txt || nom=client.txt
    printf "donnee/%s est enregistré, mais donnee/%s.bak n'a pas pu être remplacé (%s) : " \
        "$nom" "$nom" "${TEXTE_ERRNO[$2]}"
    printf "il garde une version plus ancienne.\n"
}
disque_non_confirme() {  # the line of a save not confirmed on the disk, key $1 (D, E)
    local nom
    [ "$1" = D ] && nom=articles.txt || nom=client.txt
    printf "donnee/%s est enregistré, mais son écriture sur le disque n'a pas pu être confirmée (%s).\n" \
        "$nom" "${TEXTE_ERRNO[$2]}"
}
messages() {  # the expected failures' messages in the order of the saves, errno name $1
    local cle
    for cle in m a A D c C E; do
        [[ $ECHECS == *$cle* ]] || continue
        case $cle in
        [AC]) copie_non_gardee $cle "$1" ;;
        [DE]) disque_non_confirme $cle "$1" ;;
        *) message_de $cle "$1" ;;
        esac
    done
    echo x
}

catalogue_large() {  # 100 very large prices: about 12 kB, more than one write of a save
    awk 'BEGIN { for (i = 1; i <= 100; i++)
        printf "\t %d\t  %.2f\t %.2f\t %.2f\n", i, 1e30 + i, 2e30, 3.4e38; printf "\n" }' >"$TRAVAIL/donnee/articles.txt"
}

STRACE=()
# Every exchange refused, as on a file system without it.
SANS_ECHANGE=(-e inject=renameat2:error=EINVAL)
LIMITE=""
ATTENDU=""
case "$PANNE" in
absent)
    ERREUR_ATTENDUE=$(messages ENOENT)
    ;;
dossier_ro)
    chmod 555 "$TRAVAIL/donnee"
    ERREUR_ATTENDUE=$(messages EACCES)
    ;;
plein)
    [ "$(id -u)" = 0 ] || { echo "mounting a small file system needs root: skipped"; exit $SAUT; }
    mv "$TRAVAIL/donnee" "$TRAVAIL/donnee.avant"
    mkdir "$TRAVAIL/donnee"
    mount -t tmpfs -o size=64k,mode=0755 tmpfs "$TRAVAIL/donnee" 2>/dev/null ||
        { echo "cannot mount a tmpfs here: skipped"; exit $SAUT; }
    MONTE=$TRAVAIL/donnee
    cp -a "$TRAVAIL/donnee.avant/." "$TRAVAIL/donnee/"
    rm -rf "$TRAVAIL/donnee.avant"
    # Every block taken: the next write of any save fails.
    dd if=/dev/zero of="$TRAVAIL/donnee/remplissage" bs=4096 2>/dev/null
    ERREUR_ATTENDUE=$(messages ENOSPC)
    ;;
fichier_ro:*)
    F=$(fichier_de "${PANNE#*:}")
    chmod 444 "$TRAVAIL/donnee/$F"
    ERREUR_ATTENDUE=$(messages EACCES)
    ;;
repertoire:*)
    F=$(fichier_de "${PANNE#*:}")
    rm "$TRAVAIL/donnee/$F"
    mkdir "$TRAVAIL/donnee/$F"
    printf 'kept\n' >"$TRAVAIL/donnee/$F/dedans"
    # The loader reports it too, before anything else.
    ERREUR_ATTENDUE=$(printf 'fopen: Is a directory\n'; messages EISDIR)
    ;;
copie_eintr:*)
    command -v strace >/dev/null || { echo "strace missing: skipped"; exit $SAUT; }
    chmod 660 "$TRAVAIL/donnee/articles.txt" "$TRAVAIL/donnee/client.txt"
    ERREUR_ATTENDUE=$(messages EINTR)
    ;;
taille:*)
    LIMITE="-f ${PANNE#*:}"
    catalogue_large
    ERREUR_ATTENDUE=$(messages EFBIG)
    ;;
descripteurs:*)
    LIMITE="-n ${PANNE#*:}"
    ERREUR_ATTENDUE=$(messages EMFILE)
    ;;
lecture:*)
    command -v strace >/dev/null || { echo "strace missing: skipped"; exit $SAUT; }
    IFS=: read -r _ NUMERO CLE <<<"$PANNE"
    F=$(fichier_de "$CLE")
    # Records before and after more than one read's worth of blanks.
    if [ "$CLE" = articles ]; then
        debut=$'\t 1\t  2.50\t 3.00\t 4.99\n' fin=$'\t 12\t  0.12\t 1.00\t 10.00\n'
    else
        debut=$'7 1.50 0\n8 0.00 1\n' fin=$'9 2.00 0\n'
    fi
    { printf '%s' "$debut"; printf '%70000s\n' ''; printf '%s\n' "$fin"; } >"$TRAVAIL/donnee/$F"
    # What the save writes: every record, those loaded and those after the failure.
    ATTENDU="$debut$fin"
    # The load stops on the line of blanks.
    ERREUR_ATTENDUE=$(printf "Attention : lecture de donnee/%s interrompue ligne %d (%s), %s\n" \
        "$F" $(($(printf '%s' "$debut" | wc -l) + 1)) "${TEXTE_ERRNO[$NUMERO]}" \
        "la suite du fichier est ignorée."; echo x)
    ;;
*:*:*)
    command -v strace >/dev/null || { echo "strace missing: skipped"; exit $SAUT; }
    IFS=: read -r APPEL NUMERO CLE OCCURRENCE <<<"$PANNE"
    OCCURRENCE=${OCCURRENCE:-1}
    [ "$OCCURRENCE" -gt 1 ] && catalogue_large
    if [ "$APPEL" = linkat ] && [ "$NUMERO" = EPERM ]; then
        # Bits the umask would take away: a copied backup must keep them all the same.
        chmod 660 "$TRAVAIL/donnee/articles.txt" "$TRAVAIL/donnee/client.txt"
    fi
    ERREUR_ATTENDUE=$(messages "$NUMERO")
    ;;
esac
ERREUR_ATTENDUE=${ERREUR_ATTENDUE%x}
[ "$(id -u)" = 0 ] && chown -R 65534:65534 "$TRAVAIL"
# The starting state, kept aside for the byte-for-byte comparison.
cp -a "$TRAVAIL/donnee" "$DOSSIER/origine/"

executer() {  # runs the program with stdin from $1, extra strace args in STRACE
    local entree=$1 environnement=()
    # The leak checker cannot run under ptrace; a sanitized build still checks the rest.
    [ ${#STRACE[@]} -gt 0 ] && environnement=(env ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0")
    # A limit in the child only; no descriptor of this script may take one of its places.
    (cd "$TRAVAIL" && exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- && { [ -z "$LIMITE" ] || ulimit $LIMITE; } &&
        "${environnement[@]}" "${STRACE[@]}" "${LANCEUR[@]}" "$BOUTIQUE" <"$entree" \
        >"$DOSSIER/sortie" 2>"$DOSSIER/erreur")
}

# A traced run that only finds which call to fail: the folder is put back as it was after it.
sonder() {
    cp -a "$TRAVAIL/donnee" "$DOSSIER/copie_sonde"
    executer "$DOSSIER/entree"
    rm -rf "$TRAVAIL/donnee"
    cp -a "$DOSSIER/copie_sonde" "$TRAVAIL/donnee"
}

printf '%s%s' "$AVANT" "$APRES" >"$DOSSIER/entree"
case "$PANNE" in
absent)
    # The folder goes while the program waits at its menu, after both loads.
    mkfifo "$DOSSIER/tube"
    (cd "$TRAVAIL" && exec "${LANCEUR[@]}" "$BOUTIQUE" <"$DOSSIER/tube" >"$DOSSIER/sortie" 2>"$DOSSIER/erreur") &
    PID=$!
    exec 3>"$DOSSIER/tube"
    printf '%s' "$AVANT" >&3
    for _ in $(seq 200); do
        grep -q 'Vous choisissez: ' "$DOSSIER/sortie" 2>/dev/null && break
        sleep 0.05
    done
    rm -rf "$TRAVAIL/donnee"
    printf '%s' "$APRES" >&3
    exec 3>&-
    wait "$PID"
    CODE=$?
    ;;
copie_eintr:*)
    # A first run finds the rank, among the reads, of the first read after the copy's
    # file ("ancien" in the private folder) was made; the second one interrupts it.
    F=$(fichier_de "${PANNE#*:}")
    STRACE=(strace -f -qq -o "$DOSSIER/sonde" -e trace=openat,pread64,linkat,renameat2
        "${SANS_ECHANGE[@]}" -e inject=linkat:error=EPERM)
    sonder
    RANG=$(awk -v f="$F" '
        {
            sub(/^[0-9]+ +/, "")
            nom = $0; sub(/\(.*/, "", nom)
            if (nom == "pread64") ++lus
            if (nom == "openat" && index($0, "\"" f ".tmp-") && prive == "") {
                prive = $0; sub(/.*= /, "", prive)
            } else if (nom == "openat" && prive != "" && index($0, "openat(" prive ", \"ancien\"") == 1) {
                copie = 1
            } else if (nom == "pread64" && copie) {
                print lus; exit
            }
        }' "$DOSSIER/sonde")
    [ -n "$RANG" ] || { echo "FAIL [$CAS]: no read of the copy of $F found" >&2; exit 1; }
    STRACE=(strace -f -qq -o "$DOSSIER/trace" -e trace=pread64,linkat,renameat2 "${SANS_ECHANGE[@]}"
        -e inject=linkat:error=EPERM -e inject=pread64:error=EINTR:when="$RANG")
    executer "$DOSSIER/entree"
    CODE=$?
    grep -q '^[0-9]* *pread64(.*INJECTED' "$DOSSIER/trace" || echouer "the read was not interrupted"
    ;;
lecture:*)
    # A first traced run finds the load's open of the file, the second fails its second read.
    STRACE=(strace -f -qq -o "$DOSSIER/sonde" -e trace=openat,read)
    sonder
    RANG=$(awk -v f="$F" '
        {
            sub(/^[0-9]+ +/, "")
            nom = $0; sub(/\(.*/, "", nom)
            if (nom == "read") ++lus
            if (fd == "" && nom == "openat" && index($0, ", \"" f "\", ")) { fd = $0; sub(/.*= /, "", fd); next }
            if (fd != "" && nom == "read" && index($0, "read(" fd ",") == 1 && ++vu == 2) { print lus; exit }
        }' "$DOSSIER/sonde")
    [ -n "$RANG" ] || { echo "FAIL [$CAS]: no second read of $F in its load" >&2; exit 1; }
    STRACE=(strace -f -qq -o "$DOSSIER/trace" -e trace=read -e inject=read:error="$NUMERO":when="$RANG")
    executer "$DOSSIER/entree"
    CODE=$?
    grep -q INJECTED "$DOSSIER/trace" || echouer "the fault was not injected"
    ;;
*:*:*)
    # A first traced run finds which call of that name belongs to the save of the file;
    # the second run fails exactly that one.
    F=$(fichier_de "$CLE")
    # Every step of a save names its files relative to a folder's descriptor: the new file
    # (and, without the exchange, the backup's new link) is made in a private folder
    # "F.tmp-...".
    APPEL_SYSTEME=${APPEL%_*}
    AUSSI=()
    [ "$APPEL" = linkat ] && AUSSI=("${SANS_ECHANGE[@]}")
    STRACE=(strace -f -qq -o "$DOSSIER/sonde" -e trace=openat,write,fsync,close,fchmod,linkat,renameat,renameat2 "${AUSSI[@]}")
    sonder
    # Prints the call's name and its rank among the calls of that name.
    read -r APPEL_SYSTEME RANG < <(awk -v appel="$APPEL" -v systeme="$APPEL_SYSTEME" -v f="$F" -v voulu="$OCCURRENCE" '
        {
            sub(/^[0-9]+ +/, "")
            nom = $0; sub(/\(.*/, "", nom)
            compte = ++vus[nom]
            if (nom == "openat" && index($0, "\"" f ".tmp-") && prive == "") {
                prive = $0; sub(/.*= /, "", prive)
                next
            }
            if (nom == "openat" && prive != "" && index($0, "openat(" prive ", \"nouveau\"") == 1 && !ouvert) {
                ouvert = 1; fd = $0; sub(/.*= /, "", fd)
                if (appel == "openat") { print nom, compte; exit }
                next
            }
            if (!ouvert) next
            # The step into place: a rename, or an exchange with its flags after the name.
            if (appel == "renameat" && (nom == "renameat" || nom == "renameat2") &&
                index($0, "\"nouveau\", ") && (index($0, ", \"" f "\")") || index($0, ", \"" f "\", "))) { print nom, compte; exit }
            if (appel == "fsync_dossier" && en_place && nom == "fsync") { print nom, compte; exit }
            if ((nom == "renameat" || nom == "renameat2") && index($0, "\"nouveau\", ") &&
                (index($0, ", \"" f "\")") || index($0, ", \"" f "\", "))) en_place = 1
            if (nom != systeme) next
            if (appel == "linkat" && index($0, ", \"" f "\", ")) { print nom, compte; exit }
            if (appel == "renameat_bak" && (index($0, "\"nouveau\", ") || index($0, "\"ancien\", ")) &&
                index($0, ", \"" f ".bak\")")) { print nom, compte; exit }
            if ((index($0, appel "(" fd ",") == 1 || index($0, appel "(" fd ")") == 1) && ++vu == voulu) { print nom, compte; exit }
        }' "$DOSSIER/sonde")
    [ -n "$RANG" ] || { echo "FAIL [$CAS]: no $APPEL call found in the save of $F" >&2; exit 1; }
    TRACE=$APPEL_SYSTEME
    [ ${#AUSSI[@]} -gt 0 ] && TRACE+=,renameat2
    STRACE=(strace -f -qq -o "$DOSSIER/trace" -e trace="$TRACE" "${AUSSI[@]}"
        -e inject="$APPEL_SYSTEME":error="$NUMERO":when="$RANG")
    executer "$DOSSIER/entree"
    CODE=$?
    grep -q "^[0-9]* *$APPEL_SYSTEME(.*INJECTED" "$DOSSIER/trace" || echouer "the fault was not injected"
    ;;
*)
    executer "$DOSSIER/entree"
    CODE=$?
    ;;
esac

plafond_atteint "$DOSSIER/sortie" "$DOSSIER/erreur" && exit 1
# 1 tells the counter loop and scripts that something was not saved.
CODE_ATTENDU=1
[ "$ECHECS" = - ] && CODE_ATTENDU=0
[ "$CODE" = "$CODE_ATTENDU" ] || echouer "exit status $CODE, expected $CODE_ATTENDU"
ERREUR_LUE=$(cat "$DOSSIER/erreur"; echo x)
ERREUR_LUE=${ERREUR_LUE%x}
[ "$ERREUR_LUE" = "$ERREUR_ATTENDUE" ] ||
    echouer "standard error: expected $(printf '%q' "$ERREUR_ATTENDUE"), got $(printf '%q' "$ERREUR_LUE")"

if [[ $INTERFACE == mdp* ]]; then
    grep -q -F -- $'\t/!/ Erreur lors du changement de mot de passe. /!/' "$DOSSIER/sortie" ||
        echouer "no failure line for the password change"
    ! grep -q -F -- 'Mot de passe modifié' "$DOSSIER/sortie" || echouer "password change reported as done"
fi
if [ "$INTERFACE" = mdp_fin ]; then
    ! grep -q -F -- 'Au revoir !' "$DOSSIER/sortie" || echouer "the session went on past the end of input"
elif [ "$INTERFACE" != client ]; then
    for cle in a c; do
        [ $cle = a ] && ligne='Sauvegarde des articles effectuée.' || ligne='Sauvegarde des clients effectuée.'
        n=$(grep -c -F -- "$ligne" "$DOSSIER/sortie")
        if [[ $ECHECS == *$cle* ]]; then
            [ "$n" = 0 ] || echouer "success line printed for a failed save: $ligne"
        else
            [ "$n" = 1 ] || echouer "success line missing: $ligne"
        fi
    done
fi
[ "$INTERFACE" = mdp_fin ] || [ "$(tail -c 12 "$DOSSIER/sortie")" = "Au revoir !" ] ||
    echouer "output does not end with Au revoir !"

if [ "$PANNE" = absent ]; then
    [ ! -e "$TRAVAIL/donnee" ] || echouer "donnee/ was created again"
else
    # Every file as it was; a save that succeeded wrote it without its last line feed and
    # kept the old version as .bak, which is the one extra file allowed.
    sauve() {  # true when the save of data file $1 is expected to replace it
        [ "$1" = articles.txt ] || [ "$1" = client.txt ] || return 1
        [ "$INTERFACE" = client ] && [ "$1" = articles.txt ] && return 1
        [ "$INTERFACE" = mdp_fin ] && return 1
        [ "$1" = articles.txt ] && [[ $ECHECS == *a* ]] && return 1
        [ "$1" = client.txt ] && [[ $ECHECS == *c* ]] && return 1
        return 0
    }
    nouvelle_copie() {  # true when the save of data file $1 is expected to replace its .bak
        sauve "$1" || return 1
        [ "$1" = articles.txt ] && [[ $ECHECS == *A* ]] && return 1
        [ "$1" = client.txt ] && [[ $ECHECS == *C* ]] && return 1
        return 0
    }
    for chemin in "$DOSSIER/origine/donnee"/*; do
        nom=${chemin##*/}
        if [[ $nom == *.bak ]] && nouvelle_copie "${nom%.bak}"; then
            # A save that succeeded kept the file it replaced as the new .bak.
            cmp -s "$DOSSIER/origine/donnee/${nom%.bak}" "$TRAVAIL/donnee/$nom" || echouer "$nom is not the old file"
            [ "$(stat -c %a:%u:%g "$DOSSIER/origine/donnee/${nom%.bak}")" = "$(stat -c %a:%u:%g "$TRAVAIL/donnee/$nom")" ] ||
                echouer "$nom has not the old file's mode and owner"
        elif [ -d "$chemin" ]; then
            diff -r "$chemin" "$TRAVAIL/donnee/$nom" >/dev/null || echouer "$nom changed"
        elif [ -n "$ATTENDU" ] && [ "$nom" = "$F" ]; then
            [ "$(cat "$TRAVAIL/donnee/$nom"; echo x)" = "${ATTENDU}x" ] ||
                echouer "$nom is not what its save writes: $(printf '%q' "$(cat "$TRAVAIL/donnee/$nom")")"
        elif [[ $nom != *.bak ]] && [ "$nom" != mdp.txt ] && sauve "$nom"; then
            head -c -1 "$chemin" | cmp -s - "$TRAVAIL/donnee/$nom" || echouer "$nom is not what its save writes"
        else
            cmp -s "$chemin" "$TRAVAIL/donnee/$nom" || echouer "$nom changed"
        fi
    done
    for chemin in "$TRAVAIL/donnee"/*; do
        nom=${chemin##*/}
        [ -e "$DOSSIER/origine/donnee/$nom" ] && continue
        case "$nom" in
        client.txt.bak | articles.txt.bak)
            [ "$INTERFACE" = client ] && [ "$nom" = articles.txt.bak ] &&
                echouer "the customer interface wrote the catalogue"
            cmp -s "$chemin" "$DOSSIER/origine/donnee/${nom%.bak}" || echouer "$nom is not the old file"
            [ "$(stat -c %a:%u:%g "$chemin")" = "$(stat -c %a:%u:%g "$DOSSIER/origine/donnee/${nom%.bak}")" ] ||
                echouer "$nom has not the old file's mode and owner" ;;
        *) echouer "file left behind: $nom" ;;
        esac
    done
    for f in articles.txt client.txt; do
        sauve $f || continue
        [ -f "$TRAVAIL/donnee/$f.bak" ] || echouer "$f was not replaced by its save"
    done
fi

if [ $ECHEC != 0 ]; then
    echo "--- stdout tail:" >&2; tail -c 300 "$DOSSIER/sortie" >&2
    echo "--- stderr:" >&2; cat "$DOSSIER/erreur" >&2
    exit 1
fi
echo "ok $CAS"
