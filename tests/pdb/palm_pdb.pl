#!/usr/bin/perl
# Independent reader and writer of PDB files for the interoperability tests.
#   palm_pdb.pl dump FILE       prints the header, then one line per record or resource
#   palm_pdb.pl records FILE    writes a record database (with an application-info block)
#   palm_pdb.pl resources FILE  writes a resource database
use strict;
use warnings;
use Palm::PDB;
use Palm::Raw;

# Raw records and resources for every creator and type.
Palm::PDB::RegisterPRCHandlers("Palm::Raw", [ "", "" ]);

my ($command, $file) = @ARGV;
die "usage: $0 dump|records|resources FILE\n" unless defined $file;

sub names {
    my ($attrs) = @_;
    return join(",", sort grep { /^[A-Z]/ && $attrs->{$_} } keys %$attrs);
}

if ($command eq "dump") {
    my $pdb = Palm::PDB->new;
    $pdb->Load($file);
    print "name=$pdb->{name}\n";
    print "attributes=", names($pdb->{attributes}), "\n";
    print "version=$pdb->{version}\n";
    print "type=$pdb->{type}\n";
    print "creator=$pdb->{creator}\n";
    print "appinfo=", unpack("H*", $pdb->{appinfo}), "\n" if defined $pdb->{appinfo} && $pdb->{appinfo} ne "";
    if ($pdb->{attributes}{ResDB}) {
        my @res = @{$pdb->{resources} || []};
        print "resources=", scalar(@res), "\n";
        for my $r (@res) {
            print "resource type=$r->{type} id=$r->{id} data=", unpack("H*", $r->{data}), "\n";
        }
    } else {
        my @recs = @{$pdb->{records} || []};
        print "records=", scalar(@recs), "\n";
        for my $r (@recs) {
            my $cat = defined $r->{category} ? $r->{category} : "-";
            print "record category=$cat id=$r->{id} attributes=", names($r->{attributes}),
                " data=", unpack("H*", $r->{data}), "\n";
        }
    }
} elsif ($command eq "records") {
    my $pdb = Palm::Raw->new;
    $pdb->{name} = "PerlRecords";
    $pdb->{type} = "Test";
    $pdb->{creator} = "Perl";
    $pdb->{version} = 3;
    $pdb->{attributes}{Backup} = 1;
    $pdb->{attributes}{Hidden} = 1;
    $pdb->{appinfo} = "APPLICATION-INFO";
    my @data = ("first record", "", "\x00\x01\x02\xFF", "x" x 300);
    for my $i (0 .. $#data) {
        my $r = $pdb->append_Record;
        $r->{data} = $data[$i];
        $r->{category} = $i + 1;
        $r->{attributes} = {};
        $r->{attributes}{Secret} = 1 if $i == 2;
    }
    $pdb->Write($file);
} elsif ($command eq "resources") {
    my $pdb = Palm::Raw->new;
    $pdb->{name} = "PerlResources";
    $pdb->{type} = "Rsrc";
    $pdb->{creator} = "Perl";
    $pdb->{attributes}{ResDB} = 1;
    for my $r (["tSTR", 1000, "Hello"], ["Tbmp", 2001, "\x10\x20\x30"], ["code", 1, "z" x 70]) {
        my $res = $pdb->append_Resource;
        ($res->{type}, $res->{id}, $res->{data}) = @$r;
    }
    $pdb->Write($file);
} else {
    die "unknown command $command\n";
}
