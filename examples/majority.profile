# A majority: two sources say a, one says not a; b is agreed on.  Sum
# follows the majority (a and b); so do the others here.  Twin of
# majority.txt.
atoms a b
source
  a & b
source
  a & b
source
  !a & b
