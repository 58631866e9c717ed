// The verbs of telvar-engine; each reads standard input, prints its answer and gives the exit status.
#pragma once

// One Python expression per line in, one result line out; always 0.
int run_eval_verb();
