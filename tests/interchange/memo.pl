#!/usr/bin/perl
# Memo pad databases through Palm::Memo, for the memo appender's tests.
#   memo.pl make FILE TEXT...   writes a memo database with one memo per TEXT
#   memo.pl dump FILE           prints "size:text" per memo (line feeds as \n)
use strict;
use warnings;
use Palm::PDB;
use Palm::Memo;

my ($command, $file, @texts) = @ARGV;
die "usage: $0 make|dump FILE [TEXT...]\n" unless defined $file;

if ($command eq "make") {
    my $pdb = Palm::Memo->new;
    $pdb->{name} = "MemoDB";
    for my $t (@texts) {
        my $rec = $pdb->append_Record;
        $t =~ s/\\n/\n/g;
        $rec->{data} = $t;
    }
    $pdb->Write($file);
} elsif ($command eq "dump") {
    my $pdb = Palm::PDB->new;
    $pdb->Load($file);
    print "type=$pdb->{type} creator=$pdb->{creator}\n";
    for my $r (@{$pdb->{records}}) {
        my $d = $r->{data};
        $d =~ s/\n/\\n/g;
        print length($r->{data}), ":", $d, "\n";
    }
} else {
    die "unknown command $command\n";
}
