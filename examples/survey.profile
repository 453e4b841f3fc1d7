# Three survey answers about a new cycle path, merged with the weighted
# Hamming distance (-d hamming): each disagreement costs the weight of the
# point it is about.  Nobody's answer about the colour should count, so red
# weighs 0; the decision to build weighs 4.  With -a sum the path is built,
# lit and away from the river, in any colour.  Twin of survey.txt.
atoms build river lit red
weight build 4
weight red 0
constraint
  river -> build             # a path on the river side is a path that is built
  lit -> build               # so is a path lit at night
source council 3
  build & lit & !river
source s2
  !build
source s3
  build & river & red
