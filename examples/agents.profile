# Three agents plan a party (a textbook-style merging scenario).  Alice and
# Bob cannot both come.  Agent 1 wants Alice, Bob and wine; agent 2 Alice
# and no wine; agent 3 (weight 2) Bob and wine.  Wine counts twice.
# Twin of agents.txt.
atoms alice bob wine
weight wine 2
constraint
  !(alice & bob)
source agent1
  alice & bob & wine
source agent2
  alice & !wine
source agent3 2
  bob & wine
