# The three device families: sources added to `orvex_hardware` and their tests.
