"""The synthetic suite's table for its sharded test; check_shards.py reads it too."""

# Every kind of result (ignored, a benchmark run once as a test, a must-abort case,
# printed output) and more cases than shards.
SYNTH_TABLE = "c*10|pass;i_ignored|ignore;b_bench|bench;p_panics|should_panic|fail:x;o_printed|print:out"
