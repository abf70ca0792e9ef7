#!/usr/bin/perl
# Writes a food item database with Palm::PDB: two items, "0003" and "0010",
# packed field by field as the program stores them.
use strict;
use warnings;
use Palm::PDB;
use Palm::Raw;

my $path = shift or die "usage: write_items.pl file\n";
my $pdb = Palm::Raw->new;
$pdb->{name} = 'Brisquel_FoodItems';
$pdb->{type} = 'FD01';
$pdb->{creator} = 'Brsq';
$pdb->{attributes}{backup} = 1;

# Decimal: magnitude, exponent, negative flag, radix.
sub dec { my ($m, $e, $n) = @_; return pack 'N n C C', $m, ($e & 0xFFFF), $n, 10 }

for my $item (['0003', 'GR', dec(30, 0, 0), [dec(110, 0, 0), dec(35, -1, 0)], 1, 'Oat flakes'],
              ['0010', 'DA', dec(1, 0, 0), [dec(150, 0, 0), dec(8, 0, 0)], 0, 'Milk, 1 glass']) {
    my ($id, $cat, $serving, $stats, $unit, $name) = @$item;
    my @all = (@$stats, map { dec(999, 0, 1) } (scalar(@$stats) + 1) .. 35);
    my $data = $id . $cat . $serving . join('', @all) . pack('n', $unit) . $name . "\0";
    $data .= "\0" x (377 - length $data);
    my $rec = $pdb->append_Record();
    $rec->{data} = $data;
}
$pdb->Write($path);
