INSERT INTO app_config (key, value) VALUES ('number_axes_shown', '3');
