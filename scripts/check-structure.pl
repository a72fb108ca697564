#!/usr/bin/env perl
# Checks of the program's structure that an include list alone does not show,
# over the files named on standard input (one path a line):
# - no include loop between the program's files: a file and its header count
#   as one unit (x.h with x.cpp), and a unit that includes a header of another
#   unit depends on it; no unit may depend on itself through others;
# - no product code calls a process-wide accessor of the reader's objects:
#   the objects are handed in (a Reader, or the part a piece of code needs).
use strict;
use warnings;

my @accessors = qw(pageRenderer bookText appConfig bookSearch readingSession bookList chapterMgr);
my $accessor = join('|', @accessors);
my %product = map { $_ => 1 } qw(foundation platform book render store session web ui app tools);

my (%deps, %units);
my $status = 0;
while (my $file = <STDIN>) {
    chomp $file;
    next unless $file =~ /\.(h|cpp|inc)$/;
    (my $unit = $file) =~ s/\.(h|cpp|inc)$//;
    $units{$unit} = 1;
    open(my $in, '<', $file) or next;
    my $text = do { local $/; <$in> };
    close $in;
    while ($text =~ /^\s*#\s*include\s*"([^"]+)\.h"/mg) {
        $deps{$unit}{$1} = 1 if $1 ne $unit;
    }
    my ($top) = split m{/}, $file;
    next unless $product{$top};
    # Comments and string literals do not call anything.
    (my $code = $text) =~ s{//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\])*"}{ }gs;
    my $line = 1;
    while ($code =~ /\G(.*?)\b($accessor)\s*\(/gs) {
        my ($before, $name) = ($1, $2);
        $line += ($before =~ tr/\n//);
        my $prefix = substr($code, 0, pos($code) - length($name) - 1);
        $prefix =~ s/\(\s*$//;
        $prefix =~ s/\s+$//;
        # A member of an object (x.name(), p->name()) or a declaration (a type
        # or & or * before the name) is not a call of a process-wide accessor.
        next if $prefix =~ /(\.|->|&|\*|::)$/;
        if ($prefix =~ /(\w+)$/) {
            next unless $1 eq 'return';
        }
        print "check-layers: $file:$line calls the process-wide accessor $name()\n";
        $status = 1;
    }
}

# Units on a loop: the strongly connected components of more than one unit.
my ($index, @stack, %on, %idx, %low) = (0);
my @loops;
sub visit {
    my ($v) = @_;
    $idx{$v} = $low{$v} = $index++;
    push @stack, $v;
    $on{$v} = 1;
    for my $w (sort keys %{ $deps{$v} || {} }) {
        next unless $units{$w};
        if (!defined $idx{$w}) {
            visit($w);
            $low{$v} = $low{$w} if $low{$w} < $low{$v};
        } elsif ($on{$w}) {
            $low{$v} = $idx{$w} if $idx{$w} < $low{$v};
        }
    }
    if ($low{$v} == $idx{$v}) {
        my @component;
        while (1) {
            my $w = pop @stack;
            $on{$w} = 0;
            push @component, $w;
            last if $w eq $v;
        }
        push @loops, [sort @component] if @component > 1;
    }
}
for my $u (sort keys %units) {
    visit($u) unless defined $idx{$u};
}
for my $loop (@loops) {
    print "check-layers: include loop between " . join(', ', @$loop) . "\n";
    $status = 1;
}
exit $status;
