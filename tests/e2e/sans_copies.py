#!/usr/bin/env python3
"""Removes from the cases under cas/ the byte copies of the sample data, without changing
what any case runs or expects (tests/e2e/README.md):
  - a starting donnee/ that holds every sample file gets donnee_depuis (exemple/donnee) and
    keeps only the files that differ;
  - a file of attendu/donnee/ that holds what a starting file held goes to
    attendu/donnee_comme_au_depart ("nom", or "nom = autre" for another name).
Prints every file it removes with the file it equals. Run from anywhere:
  python3 tests/e2e/sans_copies.py [CASE...]
"""
import filecmp
import os
import sys

ICI = os.path.dirname(os.path.abspath(__file__))
RACINE = os.path.dirname(os.path.dirname(ICI))
EXEMPLE = 'exemple/donnee'
MARQUE = '.gitkeep'


def arbre(dossier):
    """Relative path -> (kind, path on disk), as the harness reads it."""
    t = {}
    for racine, dossiers, fichiers in os.walk(dossier):
        for nom in dossiers:
            t[os.path.relpath(os.path.join(racine, nom), dossier)] = ('dossier', None)
        for nom in fichiers:
            if nom == MARQUE:
                continue
            chemin = os.path.join(racine, nom)
            genre = 'fichier' if os.path.isfile(chemin) and not os.path.islink(chemin) else 'autre'
            t[os.path.relpath(chemin, dossier)] = (genre, chemin)
    return t


def pareils(a, b):
    return filecmp.cmp(a, b, shallow=False)


def retirer(chemin, source):
    assert pareils(chemin, source), (chemin, source)
    print(f'{os.path.relpath(chemin, RACINE)}  =  {os.path.relpath(source, RACINE)}')
    os.remove(chemin)


def vider_si_vide(dossier):
    """Removes a folder left with nothing but empty-folder marks."""
    if os.path.isdir(dossier) and not arbre(dossier):
        for nom in os.listdir(dossier):
            os.remove(os.path.join(dossier, nom))
        os.rmdir(dossier)


def traiter(cas):
    exemple = arbre(os.path.join(RACINE, EXEMPLE))
    propre = os.path.join(cas, 'donnee')
    renvoi = os.path.join(cas, 'donnee_depuis')
    # The start: taken from the sample when the case holds every sample file.
    if not os.path.exists(renvoi) and os.path.isdir(propre):
        t = arbre(propre)
        if all(t.get(nom, ('',))[0] == 'fichier' for nom in exemple) and not any(
                nom.split('/')[0] in exemple and nom not in exemple for nom in t):
            with open(renvoi, 'w') as f:
                f.write(EXEMPLE + '\n')
            for nom, (_, chemin) in exemple.items():
                if pareils(t[nom][1], chemin):
                    retirer(t[nom][1], chemin)
            vider_si_vide(propre)
    if os.path.exists(renvoi):
        with open(renvoi) as f:
            depart = arbre(os.path.join(RACINE, f.read().strip()))
        if os.path.isdir(propre):
            depart.update(arbre(propre))
    else:
        depart = arbre(propre) if os.path.isdir(propre) else {}
    # The expected files that hold what a starting file held.
    attendu = os.path.join(cas, 'attendu', 'donnee')
    liste = os.path.join(cas, 'attendu', 'donnee_comme_au_depart')
    if not os.path.isdir(attendu):
        return
    lignes = []
    for nom, (genre, chemin) in sorted(arbre(attendu).items()):
        if genre != 'fichier':
            continue
        sources = [s for s, (g, c) in sorted(depart.items()) if g == 'fichier' and pareils(chemin, c)]
        if nom in sources:
            lignes.append(nom)
            retirer(chemin, depart[nom][1])
        elif len(sources) == 1:
            lignes.append(f'{nom} = {sources[0]}')
            retirer(chemin, depart[sources[0]][1])
    if lignes:
        with open(liste, 'a') as f:
            f.write(''.join(ligne + '\n' for ligne in lignes))
        vider_si_vide(attendu)


def main():
    dossier_cas = os.path.join(ICI, 'cas')
    noms = sys.argv[1:] or sorted(os.listdir(dossier_cas))
    for nom in noms:
        traiter(os.path.join(dossier_cas, os.path.basename(nom.rstrip('/'))))


if __name__ == '__main__':
    main()
