; Shaft SHAFT-S20, revision C: a part program for the simulated measuring host.
; Four bearing seats measured as diameters, then the run-outs of the two outer seats against
; the axis, the total run-out of the middle seat, the coaxiality of the gear seat and one
; roundness. The upper tolerance of the seats is tight, so warnings come now and then.
BLOCK PartProgram
	PARTNAME=SHAFT-S20
	REVISION=C
	SERIAL=0001
	SEED=7
	BLOCK Status
		TEXT=Probe T1A90B0 selected
	END
	BLOCK Dimension
		TYPE=1111
		ID=DIA1
		AXIS=D
		NOMINAL=20
		PLUSTOL=0.013
		MINUSTOL=0
		BIAS=0.004
		SIGMA=0.003
	END
	BLOCK Dimension
		TYPE=1111
		ID=DIA2
		AXIS=D
		NOMINAL=30
		PLUSTOL=0.016
		MINUSTOL=0
		BIAS=0.005
		SIGMA=0.004
	END
	BLOCK Dimension
		TYPE=1111
		ID=DIA3
		AXIS=D
		NOMINAL=25
		PLUSTOL=0.013
		MINUSTOL=0
		BIAS=-0.002
		SIGMA=0.004
	END
	BLOCK Dimension
		TYPE=1111
		ID=DIA4
		AXIS=D
		NOMINAL=17
		PLUSTOL=0.011
		MINUSTOL=0
		BIAS=0.003
		SIGMA=0.003
	END
	BLOCK Dimension
		TYPE=1101
		ID=RUN1
		AXIS=M
		NOMINAL=0
		PLUSTOL=0.01
		MINUSTOL=0
		BIAS=0.004
		SIGMA=0.002
	END
	BLOCK Dimension
		TYPE=1101
		ID=RUN2
		AXIS=M
		NOMINAL=0
		PLUSTOL=0.01
		MINUSTOL=0
		BIAS=0.005
		SIGMA=0.003
	END
	BLOCK Dimension
		TYPE=1110
		ID=TRUN1
		AXIS=M
		NOMINAL=0
		PLUSTOL=0.02
		MINUSTOL=0
		BIAS=0.009
		SIGMA=0.004
	END
	BLOCK Dimension
		TYPE=1104
		ID=COAX1
		AXIS=M
		NOMINAL=0
		PLUSTOL=0.015
		MINUSTOL=0
		BIAS=0.007
		SIGMA=0.0015
	END
	BLOCK Dimension
		TYPE=1115
		ID=ROUND1
		AXIS=M
		NOMINAL=0
		PLUSTOL=0.005
		MINUSTOL=0
		BIAS=0.002
		SIGMA=0.001
	END
END
