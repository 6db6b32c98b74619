#!/usr/bin/perl
# Prints a Windows shortcut's (.lnk) target and working folder, read from the file itself:
#   cible=C:\...
#   dossier=C:\...
# The target is the local path of the link's LinkInfo block; the working folder its
# WORKING_DIR string. Exit 1 on a file that is not a shortcut.
use strict;
use warnings;

my $nom = shift or die "usage: lire_raccourci.pl FICHIER.lnk\n";
open(my $f, '<:raw', $nom) or die "$nom : $!\n";
local $/;
my $o = <$f>;
close $f;
length($o) >= 0x4C && unpack('V', $o) == 0x4C or die "$nom : pas un raccourci\n";
my $drapeaux = unpack('V', substr($o, 0x14, 4));
my $pos = 0x4C;
$pos += 2 + unpack('v', substr($o, $pos, 2)) if $drapeaux & 0x01;    # HasLinkTargetIDList
if ($drapeaux & 0x02) {                                                # HasLinkInfo
    my $taille = unpack('V', substr($o, $pos, 4));
    my $base = unpack('V', substr($o, $pos + 16, 4));
    my ($chemin) = unpack('Z*', substr($o, $pos + $base));
    print "cible=$chemin\n";
    $pos += $taille;
}
# The strings that follow, in this order, each present when its flag is set.
my $unicode = $drapeaux & 0x80;
for my $bit (0x04, 0x08, 0x10, 0x20, 0x40) {
    next unless $drapeaux & $bit;
    my $n = unpack('v', substr($o, $pos, 2));
    my $octets = $unicode ? 2 * $n : $n;
    my $texte = substr($o, $pos + 2, $octets);
    $texte = pack('C*', unpack('v*', $texte)) if $unicode;    # the paths here are ASCII
    $texte =~ s/\0+$//;    # some writers count the terminating null
    print "dossier=$texte\n" if $bit == 0x10;
    $pos += 2 + $octets;
}
