# The council example: four members decide what the town builds, a
# swimming pool, a tennis court, a parking; the budget does not allow all
# three.  Members m1 and m2 want all three, m3 none, m4 the tennis court
# and the parking without the pool.  Twin of council.txt.
atoms pool tennis parking        # optional: fixes the numbering 1..N in this order
constraint                       # the integrity constraint: the formulas that follow, conjoined
  !(pool & tennis & parking)
source m1                        # a source named m1 (name and weight optional)
  pool & tennis & parking
source m2
  pool & tennis & parking
source m3
  !pool & !tennis & !parking
source m4 1                      # weight 1 (the default; at least 1)
  !pool & tennis & parking
