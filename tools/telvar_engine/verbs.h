// The verbs of telvar-engine; each reads standard input, prints its answer and gives the exit status.
#pragma once

// One Python expression per line in, one result line out; always 0.
int run_eval_verb();
// One solve request in, its answer JSON out; 0 whatever the outcome, 2 when the input is not JSON.
int run_solve_verb();
// {"text": ..., "limit": n} in, the ranked search hits out as a JSON array; 2 when the input is not JSON.
int run_search_verb();
