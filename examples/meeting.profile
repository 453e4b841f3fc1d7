# Four colleagues plan a meeting; merge with the drastic distance
# (-d drastic): a colleague's dissatisfaction is the weight of the most
# important point on which the meeting differs from his or her wishes.
# The time of day matters most (3), being online next (2), the length and
# the catering least (1).  With -a sum the merged base is a morning meeting
# in the office, without being both long and without catering.
# Twin of meeting.txt.
atoms morning online long catering
weight morning 3
weight online 2
constraint
  !(online & catering)       # no catering online
  long -> catering           # a long meeting needs catering
source organiser 2
  morning & !online
source s2
  online & !long
source s3
  !morning & long
source s4
  morning | online
