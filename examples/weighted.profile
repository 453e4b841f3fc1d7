# Weights at work: source 1 (weight 2) says a and b, source 2 (weight 1)
# says neither; b weighs 3.  Sum and leximin keep a and b, leximax keeps
# b alone (it minimises the worst distance first).  Twin of weighted.txt.
atoms a b
weight b 3
source 2
  a & b
source 1
  !a & !b
