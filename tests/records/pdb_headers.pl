#!/usr/bin/perl
# Lists every PDB file of a folder as Palm::PDB reads it:
# name type creator backup=<flag> records=<n> [first=CODE:name last=CODE:name]
use strict;
use warnings;
use Palm::PDB;
use Palm::Raw;

my $dir = shift or die "usage: pdb_headers.pl folder\n";
opendir(my $dh, $dir) or die "cannot read $dir\n";
for my $file (sort grep { -f "$dir/$_" } readdir $dh) {
    my $pdb = Palm::PDB->new;
    $pdb->Load("$dir/$file");
    my @recs = @{ $pdb->{records} || [] };
    my $n = scalar @recs;
    my $line = sprintf "%s %s %s backup=%d records=%d", $pdb->{name}, $pdb->{type}, $pdb->{creator},
        $pdb->{attributes}{backup} ? 1 : 0, $n;
    if ($pdb->{type} eq 'diet' && $n == 32) {
        my @cats = map { my ($c, $t) = unpack 'a2 Z*', $_->{data}; "$c:$t" } @recs;
        $line .= " first=$cats[0] last=$cats[-1]";
    }
    print "$line\n";
}
